#pragma once
// orlix-plot nest: the picture of a snapshot or experiment file's nest, as the simulation window shows it.

// argv[1] is "nest". Returns the exit status.
int nestCommand(int argc, char** argv);
