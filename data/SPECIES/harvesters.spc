/ Harvesters: the demo colony of Orlix, and a walk through the species language.
/
/ A species file describes agent classes. Lines that begin with "/" are comments, as are lines
/ the reader does not know. A record is one line: a keyword, a name, and key value pairs between
/ braces; some records carry a second group between braces on the lines after them. Comments never
/ hold braces, which the reader would take for a group.
/
/ The colony: the queen sits on a source of humidity of the nest and lays her eggs there: that is
/ the brood pile. Eggs become larvae, larvae become pupae and pupae become workers; larvae must eat
/ on the way. Workers rest by the queen. When larvae call for food, a worker walks out to the food
/ locations, picks up a heap of food and brings it back to the pile; brood lying away from humidity
/ is carried to the pile; hungry workers go out and eat; old workers die. The kernel species adds
/ the rest: the sources of the nest (humidity, light, loc_food, outside) and the food, which the
/ simulation puts on the food locations every 3000 cycles.
/
/ How an agent chooses what to do: every stimulus it perceives (from its own class, internal, or
/ emitted by agents around it, external, weakened by one unit per step of distance) activates the
/ task of the same name: activation = intensity x weight. A task whose activation exceeds its
/ threshold, and the activity left to the current task, is started; it then runs one primitive a
/ cycle, and its activity falls by activityleveldecrement a cycle. "do P" goes on to the next
/ primitive when P succeeds and ends the task when it fails; "repeat P" runs P again while it
/ succeeds and goes on when it fails; "stop P" runs when the task ends. Every class holds the
/ internal stimulus "default" of intensity 1, so a task named "default" is what an agent does when
/ nothing else calls it. When a task ends, its weight grows by weightincrement times the share of
/ its activity it used up: the agents learn what they do often.
/
/ 500 cycles make a simulated hour, 12000 a day.

species Harvesters {polygyny false}

/ The pictures: the file IMAGES/harvesters.bmp holds one row of 20 x 20 pictures per set, in this
/ order. Moving agents have eight pictures, one per heading; "worker+food" is a worker carrying food.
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

/ ------------------------------------------------------------------------------------------------
/ Egg: laid by the queen. It needs no food and matures into a larva after 2000 cycles.
/ The class record names the kind of agent built into Orlix that the class is made of (system: a
/ brood agent here), its type (by which agents are counted, drawn and found) and, with "next", the
/ class it matures into. A variable record gives the bounds, the start value (init, plus a random
/ whole number below delta) and the change per cycle (increment); "value" other than -1 makes the
/ variable a constant.
/ lifeTime is the development: when it reaches its maximum the stage is over.
/
class Egg {system TBroodAgent type egg  next Larva }
var cureLevel {min 0.000 max 1.000 init 1.000 value -1.000 increment 0.000 delta 0.000}
var foodLevel {min 0.000 max 10.000 init 10.000 value -1.000 increment 0.000 delta 0.000}
var lifeTime {min 0.000 max 2000.000 init 0.000 value -1.000 increment 1.000 delta 0.000}
/ "dry" calls a worker to carry the egg to the pile: it is 10 while the egg perceives humidity, but
/ less than on a source of humidity itself (30). Brood that has not perceived anything yet (just
/ born or just put down) perceives no humidity at all, and does not call. The brood of one type on
/ one place emits the sum of its calls.
stim dry {range external type threshold}
	{if ((stim[humidity] > 0.000) & (stim[humidity] < 30.000))
	then 10.000
	else 0.000}
/ "grown", an internal stimulus, starts the task grown once lifeTime has reached its maximum.
stim grown {range internal type threshold}
	{if (value[lifeTime] = max[lifeTime])
	then 10.000
	else 0.000}
/ "mature" ends the stage: the egg dies, leaves 28 units of food and a larva takes its place.
task grown {weight 1 threshold 5}
{do mature()
}
endClass Egg

/ ------------------------------------------------------------------------------------------------
/ Larva: it grows for 4000 cycles and must eat on the way. Its food reserve falls by 0.02 a cycle;
/ below 8 it is hungry and eats what lies on its place, below 5 it calls the workers with "feedme".
/ A larva that starves (food below 2) loses 10 units of development a cycle; when its food is gone
/ it dies without a successor.
/
class Larva {system TBroodAgent type larva  next Pupa }
var cureLevel {min 0.000 max 1.000 init 1.000 value -1.000 increment 0.000 delta 0.000}
var foodLevel {min 0.000 max 10.000 init 6.000 value -1.000 increment -0.020 delta 3.000}
var lifeTime {min 0.000 max 4000.000 init 0.000 value -1.000 increment 1.000 delta 0.000}
stim dry {range external type threshold}
	{if ((stim[humidity] > 0.000) & (stim[humidity] < 30.000))
	then 10.000
	else 0.000}
/ The hunger call: the larvae of the pile add up their calls, so a hungry pile calls louder.
stim feedme {range external type threshold}
	{if (value[foodLevel] < 5.000)
	then 8.000
	else 0.000}
/ Two conditions joined with "|" (or); "&" is and. Operators have no precedence: use parentheses.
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
/ A brood agent's "eat" succeeds while it is hungry, food or no food: written with "repeat", the
/ larva waits for food and eats a unit a cycle as long as it is hungry and food lies on its place.
task hunger {weight 1 threshold 5}
{repeat eat(food)
}
endClass Larva

/ ------------------------------------------------------------------------------------------------
/ Pupa: the last stage of the brood. It needs no food and becomes a worker after 3000 cycles.
/
class Pupa {system TBroodAgent type pupa  next Worker }
var cureLevel {min 0.000 max 1.000 init 1.000 value -1.000 increment 0.000 delta 0.000}
var foodLevel {min 0.000 max 10.000 init 10.000 value -1.000 increment 0.000 delta 0.000}
var lifeTime {min 0.000 max 3000.000 init 0.000 value -1.000 increment 1.000 delta 0.000}
stim dry {range external type threshold}
	{if ((stim[humidity] > 0.000) & (stim[humidity] < 30.000))
	then 10.000
	else 0.000}
stim grown {range internal type threshold}
	{if (value[lifeTime] = max[lifeTime])
	then 10.000
	else 0.000}
task grown {weight 1 threshold 5}
{do mature()
}
endClass Pupa

/ ------------------------------------------------------------------------------------------------
/ Queen: a reproductive agent. Her variable reproducingInterval falls by one a cycle; when it has
/ reached 0 the internal stimulus "lay" starts the task lay, whose "reproduce" lays an egg (the
/ class named by "gives") on her place and sets reproducingInterval back to its maximum: an egg
/ every 2400 cycles, five a day. Her food and life never run out (constant values), and she never
/ leaves her place: she has no task that moves her.
/
class Queen {system TReproductiveAgent type queen  gives Egg }
var carryingCapacity {min 0.000 max 0.000 init 0.000 value 0.000 increment 0.000 delta 0.000}
var cureLevel {min 1.000 max 1.000 init 1.000 value 1.000 increment 0.000 delta 0.000}
var foodLevel {min 20.000 max 20.000 init 20.000 value 20.000 increment 0.000 delta 0.000}
var lifeTime {min 0.000 max 0.000 init 0.000 value 0.000 increment 0.000 delta 0.000}
var reproducingInterval {min 0.000 max 2400.000 init 1200.000 value -1.000 increment -1.000 delta 0.000}
stim lay {range internal type threshold}
	{if (value[reproducingInterval] < 1.000)
	then 10.000
	else 0.000}
/ The queen's odour reaches across the nest (40, less one a step): it leads everyone home.
stim queen {range external type fixed}
	{value 40.000}
task lay {weight 1 threshold 5 weightincrement 0.000}
{do reproduce()
}
endClass Queen

/ ------------------------------------------------------------------------------------------------
/ Worker: the moving agent that keeps the colony. Its food reserve (20 at most) falls by 0.002 a
/ cycle; it lives 160000 to 180000 cycles (about two weeks) and dies when its life or its food
/ runs out.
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
/ At rest, a worker goes to the queen and stays there, ready to answer the brood's calls. "follow"
/ climbs the strength of its names from place to place; following a stimulus that agents emit stops
/ where one of them stands.
task default {weight 1 threshold 0}
{repeat follow(queen)
}
/ Carrying brood to the pile: walk up the "dry" call to the brood that makes it, pick one up, walk
/ back to the queen; "stop putDown()" puts the load down wherever the task ends.
task dry {weight 4 threshold 8 weightincrement 0.020}
{repeat follow(dry)
do carryOne(dry)
repeat follow(queen)
stop putDown()
}
/ "mature" of a worker whose life or food has run out: it dies, leaving no successor.
task end {weight 2 threshold 5}
{do mature()
}
/ Feeding the larvae: out to the food (a name given twice counts twice, so food near at hand wins
/ over the food locations, loc_food, that lead the way out), a heap of food picked up, back to the
/ queen. The activity falls by 0.5 a cycle only, to last the walk there and back.
task feedme {weight 6 threshold 10 weightincrement 0.020 activityleveldecrement 0.500}
{repeat follow(food food loc_food)
do carryOne(food)
repeat follow(queen)
stop putDown()
}
/ A hungry worker walks to the nearest food and eats until it is no longer hungry (16 of 20).
task hungry {weight 5 threshold 5 weightincrement 0.000 activityleveldecrement 0.500}
{repeat follow(food food loc_food)
repeat eat(food)
}
endClass Worker
