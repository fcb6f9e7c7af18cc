/ Foraging: how much food a colony brings in, against the distance to the food and the number of foragers.
/
/ The question: foragers walk between the nest and a patch of food. How does the food brought in per
/ day change with the distance to the patch, and with the number of foragers?
/
/ The mechanism: a forager with an empty crop climbs the odour of the patch, eats from it until its
/ crop is full (8 units), climbs the queen's odour home and stays by her while she takes the food
/ from its crop, a unit a cycle. A trip costs four cycles a step each way, so a forager brings in
/ less the farther the patch. The patch starts empty and grows at 0.2 units a cycle (2400 a day) up
/ to 200 units: when the foragers take more than it grows, it runs empty, and more foragers bring in
/ no more: the food brought in rises with the number of foragers up to that plateau, reached sooner
/ when the patch is near.
/
/ The colony settles at the start: the queen stands on the patch, walks `distance` steps away from it
/ down the corridor, then lays `foragers` foragers (one every 20 cycles). A study sweeps both with
/ Queen.distance.value and Queen.foragers.value.
/
/ Nest: trail.nst, a corridor of 38 x 3 free places; the experiment puts the patch and the queen
/ at its left end (2,3).
/ What to expect: the queen's foodLevel, in the snapshots (simul001.exp), is the food brought in so
/ far. After one day it falls with the distance (about 96000 / (8 x distance + 16) units a forager)
/ and rises with the foragers up to the patch's 2400.
/
/ 500 cycles make a simulated hour, 12000 a day.

species Foraging {polygyny false}

/ The pictures: IMAGES/foraging.bmp, one row per set in this order.
graphics foraging.bmp {size 20}
{queen 8
patch 1
forager 8
}

/ ------------------------------------------------------------------------------------------------
/ Patch: the food, a brood agent that never grows and has no task. Its foodLevel, the food left,
/ starts at 0 and grows by 0.2 a cycle up to 200; every "eat" of a forager takes a whole unit, but
/ only while more than 0 is left. Its minimum is -1, so that the last fraction of a unit is not
/ handed out whole: an empty patch yields one unit every five cycles, what grows back. Its odour,
/ "patch", reaches along the corridor.
/
class Patch {system TBroodAgent type patch }
var cureLevel {min 1.000 max 1.000 init 1.000 value 1.000 increment 0.000 delta 0.000}
var foodLevel {min -1.000 max 200.000 init 0.000 value -1.000 increment 0.200 delta 0.000}
var lifeTime {min 0.000 max 0.000 init 0.000 value 0.000 increment 0.000 delta 0.000}
stim patch {range external type fixed}
	{value 60.000}
endClass Patch

/ ------------------------------------------------------------------------------------------------
/ Queen: she settles the nest, makes the colony and stores its food. Her cureLevel counts what she has
/ done, through "cure()" of herself, which raises it by one: first `distance` steps away from the
/ patch ("follow(-patch)" climbs away from its odour), then `foragers` layings. Afterwards her only
/ task, "default", takes a unit of food from a laden forager on her place each cycle ("eat" of the
/ foragers' "crop"): her foodLevel is the food brought in.
/
class Queen {system TReproductiveAgent type queen  gives Forager }
var carryingCapacity {min 0.000 max 0.000 init 0.000 value 0.000 increment 0.000 delta 0.000}
var cureLevel {min 0.000 max 255.000 init 0.000 value -1.000 increment 0.000 delta 0.000}
var distance {min 0.000 max 37.000 init 15.000 value -1.000 increment 0.000 delta 0.000}
var foodLevel {min 0.000 max 1000000.000 init 0.000 value -1.000 increment 0.000 delta 0.000}
var foragers {min 0.000 max 200.000 init 4.000 value -1.000 increment 0.000 delta 0.000}
var lifeTime {min 0.000 max 0.000 init 0.000 value 0.000 increment 0.000 delta 0.000}
var reproducingInterval {min 0.000 max 20.000 init 0.000 value -1.000 increment -1.000 delta 0.000}
stim settle {range internal type threshold}
	{if (value[cureLevel] < value[distance])
	then 20.000
	else 0.000}
stim lay {range internal type threshold}
	{if ((value[reproducingInterval] < 1.000) & ((value[distance] < (value[cureLevel] + 0.500)) & (value[cureLevel] < (value[distance] + value[foragers]))))
	then 10.000
	else 0.000}
stim queen {range external type fixed}
	{value 60.000}
task default {weight 1 threshold 0 thresholddecrement 0.000}
{repeat eat(crop)
}
task lay {weight 1 threshold 5 weightincrement 0.000 thresholdincrement 0.000 thresholddecrement 0.000}
{do reproduce()
do cure()
}
task settle {weight 1 threshold 5 weightincrement 0.000 thresholdincrement 0.000 thresholddecrement 0.000}
{do follow(-patch)
do cure()
}
endClass Queen

/ ------------------------------------------------------------------------------------------------
/ Forager: its foodLevel is its crop, 0 to 10; it neither eats for itself nor ages. It offers the
/ food of its crop to the queen through its "crop" stimulus.
/
class Forager {system TMovingAgent type forager }
var carryingCapacity {min 0.000 max 0.000 init 0.000 value 0.000 increment 0.000 delta 0.000}
var cureLevel {min 1.000 max 1.000 init 1.000 value 1.000 increment 0.000 delta 0.000}
var foodLevel {min 0.000 max 10.000 init 0.000 value -1.000 increment 0.000 delta 0.000}
var lifeTime {min 0.000 max 0.000 init 0.000 value 0.000 increment 0.000 delta 0.000}
stim crop {range external type fixed}
	{value 1.000}
stim empty {range internal type threshold}
	{if (value[foodLevel] < 1.000)
	then 10.000
	else 0.000}
stim laden {range internal type threshold}
	{if (value[foodLevel] > 0.500)
	then 10.000
	else 0.000}
/ A trip: out to the patch, eat while the crop is below 8 (a living agent eats while it is "hungry":
/ below 0.8 of its range), home to the queen. The activity never falls (activityleveldecrement 0), so
/ the trip runs to its end: the call "laden" of a crop being filled does not break it off.
task empty {weight 1 threshold 5 weightincrement 0.000 thresholdincrement 0.000 thresholddecrement 0.000 activityleveldecrement 0.000}
{repeat follow(patch)
repeat eat(patch)
repeat follow(queen)
}
/ Unloading: stay by the queen while the crop holds food.
task laden {weight 1 threshold 5 weightincrement 0.000 thresholdincrement 0.000 thresholddecrement 0.000}
{repeat follow(queen)
}
endClass Forager
