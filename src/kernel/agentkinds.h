#pragma once
// The five agent kinds that classes are bound to by their system class, plugged into the species' factory.

// Registers TMovingAgent, TReproductiveAgent, TBroodAgent, TPassiveAgent and TFood with createAgent.
// A food agent receives the number given to createAgent as its amount of food.
void registerAgentKinds();
