/ Stress: the species of the stress benchmark. A queen on the arena's source of humidity lays eggs;
/ the eggs lie around her and call the workers with "brood"; the workers walk the nest, nurse the
/ brood they come near while keeping their distance from each other (each emits "worker", which the
/ others avoid), go out towards the light when their food runs low, and walk to the food and eat when
/ hungry. Every worker thus follows stimuli of the nest's sources and of the other agents, all day.

species Stress {polygyny false}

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

/ Egg: brood that calls the workers while it lies away from humidity, and grows into a worker after
/ 9000 to 11000 cycles. The eggs of a place call together: their calls add up.
class Egg {system TBroodAgent type egg  next Worker }
var cureLevel {min 0.000 max 1.000 init 1.000 value -1.000 increment 0.000 delta 0.000}
var foodLevel {min 0.000 max 10.000 init 10.000 value -1.000 increment 0.000 delta 0.000}
var lifeTime {min 0.000 max 11000.000 init 0.000 value -1.000 increment 1.000 delta 2000.000}
stim brood {range external type threshold}
	{if (stim[humidity] < 29.000)
	then 3.000
	else 0.000}
stim grown {range internal type threshold}
	{if (value[lifeTime] = max[lifeTime])
	then 10.000
	else 0.000}
task grown {weight 1 threshold 5}
{do mature()
}
endClass Egg

/ Queen: lays an egg every 1500 cycles; her odour leads the workers home.
class Queen {system TReproductiveAgent type queen  gives Egg }
var carryingCapacity {min 0.000 max 0.000 init 0.000 value 0.000 increment 0.000 delta 0.000}
var cureLevel {min 1.000 max 1.000 init 1.000 value 1.000 increment 0.000 delta 0.000}
var foodLevel {min 20.000 max 20.000 init 20.000 value 20.000 increment 0.000 delta 0.000}
var lifeTime {min 0.000 max 0.000 init 0.000 value 0.000 increment 0.000 delta 0.000}
var reproducingInterval {min 0.000 max 1500.000 init 500.000 value -1.000 increment -1.000 delta 1000.000}
stim lay {range internal type threshold}
	{if (value[reproducingInterval] < 1.000)
	then 10.000
	else 0.000}
stim queen {range external type fixed}
	{value 45.000}
task lay {weight 1 threshold 5 weightincrement 0.000}
{do reproduce()
}
endClass Queen

/ Worker: walks the nest at random, never onto a place where a worker stands; nurses the brood it
/ comes near, keeping clear of the other nurses; goes out towards the light when its food runs low,
/ and to the food locations to eat when it is hungry, which brings its food back up.
class Worker {system TMovingAgent type worker }
var carryingCapacity {min 1.000 max 1.000 init 1.000 value 1.000 increment 0.000 delta 0.000}
var cureLevel {min 0.000 max 1.000 init 1.000 value -1.000 increment 0.000 delta 0.000}
var foodLevel {min 0.000 max 20.000 init 11.000 value -1.000 increment -0.002 delta 9.000}
var lifeTime {min 0.000 max 500000.000 init 0.000 value -1.000 increment 1.000 delta 1000.000}
stim worker {range external type fixed}
	{value 3.000}
stim hungry {range internal type threshold}
	{if (value[foodLevel] < 6.000)
	then 10.000
	else 0.000}
stim restless {range internal type threshold}
	{if ((value[foodLevel] < 10.000) & (value[foodLevel] > 6.000))
	then 6.000
	else 0.000}
task default {weight 1 threshold 0 weightincrement 0.000 thresholdincrement 0.000 thresholddecrement 0.000}
{repeat move()
}
task brood {weight 1 threshold 2 weightincrement 0.000 thresholdincrement 0.000 thresholddecrement 0.000}
{repeat follow(brood -worker)
do move()
}
task restless {weight 1 threshold 4 weightincrement 0.000 thresholdincrement 0.000 thresholddecrement 0.000 activityleveldecrement 0.050}
{repeat follow(light -worker)
repeat move()
}
task hungry {weight 5 threshold 5 weightincrement 0.000 thresholdincrement 0.000 thresholddecrement 0.000 activityleveldecrement 0.200}
{repeat follow(food food loc_food)
repeat eat(food)
}
endClass Worker
