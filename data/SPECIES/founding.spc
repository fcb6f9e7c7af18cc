/ Colony founding: a lone queen raises her first workers, or fails, depending on the food supply.
/
/ The question: a young queen starts a colony alone. She must lay, fetch food for her larvae and feed
/ herself until her first workers take over. How often does a foundation reach a given size, and how
/ does that depend on how often food appears (Simulation.feedingTime)?
/
/ The mechanism: the kernel's food supply puts one heap of 40 units on the food locations for every
/ moving agent of the nest, every feedingTime cycles (3000 unless a study changes it): a lone queen
/ gets one heap each time, a colony with workers gets more. The queen lays an egg every 2400 cycles
/ on the source of humidity of her chamber; eggs become larvae, larvae become pupae and pupae become
/ workers (9000 cycles in all). Larvae must eat on the way; a hungry larva calls "feedme", and the
/ queen, or later a worker, fetches a heap of food and puts it down on the brood. A larva whose
/ food runs out dies, and a queen whose food runs out dies with her colony. Every worker that comes
/ out brings more food to the nest and takes work off the queen: a foundation that raises its first
/ workers in time grows, one whose larvae starve stays small.
/
/ Nest: founding.nst, a chamber (7 x 12 places, a source of humidity) opening on a foraging ground
/ with two food locations. The experiment puts the queen alone on the source of humidity.
/ What to expect, in the demography file: with food every 3000 cycles (the kernel's setting) nearly
/ every foundation has ten workers within six days, with food every 4000 cycles about half of them,
/ with food every 5000 cycles none: the larvae starve, and the queen raises no worker.
/
/ 500 cycles make a simulated hour, 12000 a day.

species Founding {polygyny false}

/ The pictures of the demo colony, whose types these are.
graphics harvesters.bmp {size 20}
{queen 8
egg 1
larva 1
pupa 1
worker 8
worker+food 8
}

/ ------------------------------------------------------------------------------------------------
/ Brood: eggs, larvae and pupae lie where the queen laid them, on the source of humidity, and smell of
/ "brood", which leads the queen and the workers back to the pile. Only larvae eat.
/
class Egg {system TBroodAgent type egg  next Larva }
var cureLevel {min 0.000 max 1.000 init 1.000 value -1.000 increment 0.000 delta 0.000}
var foodLevel {min 0.000 max 10.000 init 10.000 value -1.000 increment 0.000 delta 0.000}
var lifeTime {min 0.000 max 2000.000 init 0.000 value -1.000 increment 1.000 delta 0.000}
stim brood {range external type fixed}
	{value 20.000}
stim grown {range internal type threshold}
	{if (value[lifeTime] = max[lifeTime])
	then 10.000
	else 0.000}
task grown {weight 1 threshold 5}
{do mature()
}
endClass Egg

/ Larva: 4000 cycles of growth; its food falls by 0.025 a cycle (100 units in all, from a start of 6
/ to 8: more than the 28 units that every egg and pupa leaves behind when it matures).
/ Below 8 it eats what lies on its place, below 5 it calls; starving (below 2) it loses 10 units of
/ growth a cycle; with its food gone it dies and leaves what its body holds as food.
class Larva {system TBroodAgent type larva  next Pupa }
var cureLevel {min 0.000 max 1.000 init 1.000 value -1.000 increment 0.000 delta 0.000}
var foodLevel {min 0.000 max 10.000 init 6.000 value -1.000 increment -0.025 delta 3.000}
var lifeTime {min 0.000 max 4000.000 init 0.000 value -1.000 increment 1.000 delta 0.000}
stim brood {range external type fixed}
	{value 20.000}
stim feedme {range external type threshold}
	{if (value[foodLevel] < 5.000)
	then 8.000
	else 0.000}
stim grown {range internal type threshold}
	{if ((value[lifeTime] = max[lifeTime]) | (value[foodLevel] = min[foodLevel]))
	then 20.000
	else 0.000}
stim hunger {range internal type threshold}
	{if (value[foodLevel] < 8.000)
	then 10.000
	else 0.000}
task grown {weight 1 threshold 5}
{do mature()
}
task hunger {weight 1 threshold 5}
{repeat eat(food)
}
endClass Larva

class Pupa {system TBroodAgent type pupa  next Worker }
var cureLevel {min 0.000 max 1.000 init 1.000 value -1.000 increment 0.000 delta 0.000}
var foodLevel {min 0.000 max 10.000 init 10.000 value -1.000 increment 0.000 delta 0.000}
var lifeTime {min 0.000 max 3000.000 init 0.000 value -1.000 increment 1.000 delta 0.000}
stim brood {range external type fixed}
	{value 20.000}
stim grown {range internal type threshold}
	{if (value[lifeTime] = max[lifeTime])
	then 10.000
	else 0.000}
task grown {weight 1 threshold 5}
{do mature()
}
endClass Pupa

/ ------------------------------------------------------------------------------------------------
/ Queen: she lays only at home, on the source of humidity (felt there at 30), an egg every 2400
/ cycles; she feeds her larvae and herself like a worker, and rests on the source. Her food (20 at
/ most) falls by 0.002 a cycle; when it is gone she dies.
/
class Queen {system TReproductiveAgent type queen  gives Egg }
var carryingCapacity {min 1.000 max 1.000 init 1.000 value 1.000 increment 0.000 delta 0.000}
var cureLevel {min 1.000 max 1.000 init 1.000 value 1.000 increment 0.000 delta 0.000}
var foodLevel {min 0.000 max 20.000 init 20.000 value -1.000 increment -0.002 delta 0.000}
var lifeTime {min 0.000 max 0.000 init 0.000 value 0.000 increment 0.000 delta 0.000}
var reproducingInterval {min 0.000 max 2400.000 init 1200.000 value -1.000 increment -1.000 delta 0.000}
stim end {range internal type threshold}
	{if (value[foodLevel] = min[foodLevel])
	then 30.000
	else 0.000}
stim hungry {range internal type threshold}
	{if (value[foodLevel] < 6.000)
	then 10.000
	else 0.000}
stim lay {range internal type threshold}
	{if ((value[reproducingInterval] < 1.000) & (stim[humidity] > 29.500))
	then 20.000
	else 0.000}
stim queen {range external type fixed}
	{value 40.000}
/ At rest she climbs the humidity to the source; at its top the climb takes a random step and ends,
/ and the next one brings her back: she paces on and around the source.
task default {weight 1 threshold 0}
{repeat follow(humidity)
}
task end {weight 2 threshold 5}
{do mature()
}
task feedme {weight 6 threshold 10 weightincrement 0.000 activityleveldecrement 0.500}
{repeat follow(food food loc_food)
do carryOne(food)
repeat follow(brood)
stop putDown()
}
task hungry {weight 5 threshold 5 weightincrement 0.000 activityleveldecrement 0.500}
{repeat follow(food food loc_food)
repeat eat(food)
}
task lay {weight 1 threshold 5 weightincrement 0.000}
{do reproduce()
}
endClass Queen

/ ------------------------------------------------------------------------------------------------
/ Worker: as the queen, without laying; it rests on the brood pile and lives about two weeks.
/
class Worker {system TMovingAgent type worker }
var carryingCapacity {min 1.000 max 1.000 init 1.000 value 1.000 increment 0.000 delta 0.000}
var cureLevel {min 0.000 max 1.000 init 1.000 value -1.000 increment 0.000 delta 0.000}
var foodLevel {min 0.000 max 20.000 init 14.000 value -1.000 increment -0.002 delta 6.000}
var lifeTime {min 0.000 max 180000.000 init 0.000 value -1.000 increment 1.000 delta 20000.000}
stim end {range internal type threshold}
	{if ((value[lifeTime] = max[lifeTime]) | (value[foodLevel] = min[foodLevel]))
	then 10.000
	else 0.000}
stim hungry {range internal type threshold}
	{if (value[foodLevel] < 6.000)
	then 10.000
	else 0.000}
task default {weight 1 threshold 0}
{repeat follow(brood)
}
task end {weight 2 threshold 5}
{do mature()
}
task feedme {weight 6 threshold 10 weightincrement 0.000 activityleveldecrement 0.500}
{repeat follow(food food loc_food)
do carryOne(food)
repeat follow(brood)
stop putDown()
}
task hungry {weight 5 threshold 5 weightincrement 0.000 activityleveldecrement 0.500}
{repeat follow(food food loc_food)
repeat eat(food)
}
endClass Worker
