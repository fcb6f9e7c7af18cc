/ The kernel species of Orlix, read into every species before the user's own file.
/ Its classes are read-only: a species may extend them but never writes them back.
/ The source classes are the agents that the simulation puts on the sources of a nest;
/ their stimuli spread through the nest, weakened by one unit per step of distance,
/ so the intensities below reach across a nest of 40 x 30 places.

species Kernel {polygyny false}
graphics kernel.bmp {size 20}
{obstacle 16
humidity 1
light 1
loc_food 1
outside 1
food 1
}
/
/ Food: a heap of food units, put on the food locations every feedingTime cycles and
/ left by brood that dies. Its foodLevel is the number of units left; eating takes one
/ unit at a time and the heap decays by one unit every 1000 cycles. It emits food.
/
--- Definition of Food class    ---
class Food {system TFood type food }
--- Definition of Food variables ---
var cureLevel {min 0.000 max 1.000 init 1.000 value -1.000 increment 0.000 delta 0.000}
var foodLevel {min 0.000 max 100.000 init 40.000 value -1.000 increment 0.000 delta 0.000}
var lifeTime {min 0.000 max 0.000 init 0.000 value -1.000 increment 0.000 delta 0.000}
--- Definition of Food stimuli   ---
stim default {range internal type fixed}
	{value 1.000}
stim food {range external type fixed}
	{value 20.000}
--- Definition of Food tasks     ---

endClass Food
/
/ FoodLocation: a place where food appears. It emits loc_food, which foragers follow.
/
--- Definition of FoodLocation class    ---
class FoodLocation {system TPassiveAgent type loc_food }
--- Definition of FoodLocation variables ---
--- Definition of FoodLocation stimuli   ---
stim default {range internal type fixed}
	{value 1.000}
stim loc_food {range external type fixed}
	{value 35.000}
--- Definition of FoodLocation tasks     ---

endClass FoodLocation
/
/ Humidity: a source of humidity, the place where brood is best kept. It emits humidity.
/
--- Definition of Humidity class    ---
class Humidity {system TPassiveAgent type humidity }
--- Definition of Humidity variables ---
--- Definition of Humidity stimuli   ---
stim default {range internal type fixed}
	{value 1.000}
stim humidity {range external type fixed}
	{value 30.000}
--- Definition of Humidity tasks     ---

endClass Humidity
/
/ Light: a source of light, at the entrance of a nest. It emits light, which reaches far.
/
--- Definition of Light class    ---
class Light {system TPassiveAgent type light }
--- Definition of Light variables ---
--- Definition of Light stimuli   ---
stim default {range internal type fixed}
	{value 1.000}
stim light {range external type fixed}
	{value 40.000}
--- Definition of Light tasks     ---

endClass Light
/
/ Outside: a place outside the nest, beyond its entrance. It emits outside.
/
--- Definition of Outside class    ---
class Outside {system TPassiveAgent type outside }
--- Definition of Outside variables ---
--- Definition of Outside stimuli   ---
stim default {range internal type fixed}
	{value 1.000}
stim outside {range external type fixed}
	{value 25.000}
--- Definition of Outside tasks     ---

endClass Outside
/
/ Simulation: the settings of the food supply, never put in a nest. Every feedingTime
/ cycles, food is added at the food locations: foodPerAgent heaps of 40 units for each moving agent.
/
--- Definition of Simulation class    ---
class Simulation {system TPassiveAgent type simulation }
--- Definition of Simulation variables ---
var feedingTime {min 3000.000 max 3000.000 init 3000.000 value 3000.000 increment 0.000 delta 0.000}
var foodPerAgent {min 1.000 max 1.000 init 1.000 value 1.000 increment 0.000 delta 0.000}
--- Definition of Simulation stimuli   ---
stim default {range internal type fixed}
	{value 1.000}
--- Definition of Simulation tasks     ---

endClass Simulation
