/ Marks: the benchmark colony of the language's second edition, one evaporating and spreading mark over
/ the 100 x 100 arena. The workers start wandering by chance (a draw each cycle at rest), each with its own
/ learning threshold, quit by chance, choose their way by the amounts of the mark "trail" ahead of them
/ and deposit it as they go.

species Marks {polygyny false edition 2}

/ The pictures of the demo colony serve here too.
graphics harvesters.bmp {size 20}
{queen 8
egg 1
larva 1
pupa 1
worker 8
worker+food 8
worker+egg 8
worker+larva 8
worker+pupa 8
}

mark trail {evaporation 0.010 diffusion 0.050 floor 0.010}

class Worker {system TMovingAgent type worker }
var carryingCapacity {min 0.000 max 1.000 init 1.000 value -1.000 increment 0.000 delta 0.000}
var cureLevel {min 1.000 max 1.000 init 1.000 value 1.000 increment 0.000 delta 0.000}
var foodLevel {min 10.000 max 10.000 init 10.000 value 10.000 increment 0.000 delta 0.000}
var lifeTime {min 0.000 max 0.000 init 0.000 value 0.000 increment 0.000 delta 0.000}
stim default {range internal type fixed}
	{value 1.000}
stim walk {range internal type fixed}
	{value 5.000}
task walk {weight 1 threshold 5 activityleveldecrement 0 steepness 2 quit 0.1 fall 0.01 rise 0.005 minthreshold 1 maxthreshold 9 spread 2}
{do choose(trail 20 2 ahead)
do deposit(trail 1)
}

endClass Worker
