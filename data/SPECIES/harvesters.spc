/ Harvesters: the demo colony of Orlix, and a walk through the species language.
/
/ A species file describes agent classes. Lines that begin with "/" are comments, as are lines
/ the reader does not know. A record is one line: a keyword, a name, and key value pairs between
/ braces; some records carry a second group between braces on the lines after them. Comments never
/ hold braces, which the reader would take for a group.
/
/ The colony: the queen sits on a source of humidity of the nest and lays her eggs there: that is
/ the brood pile. Eggs become larvae, larvae become pupae and pupae become workers; larvae must eat
/ and be tended on the way. Young workers stay within a few steps of the queen, resting, and nurse
/ the larvae that call for care; old workers explore the whole nest. When larvae call for food, the
/ workers that hear the call loudly enough walk out to the nearest food, pick up a heap and bring it
/ back to the pile; brood lying away from humidity is carried to the pile; hungry workers go to the
/ nearest food and eat; old workers die. The queen lays five eggs a day and a worker lives about
/ two weeks, so the colony grows for two weeks and then holds steady at about 70 workers, as long
/ as its larvae are fed and tended. The kernel species adds the rest: the sources of the nest
/ (humidity, light, loc_food, outside) and the food, which the simulation puts on the food
/ locations every 3000 cycles.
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
/ Larva: it grows for 4000 cycles and must eat on the way: 100 units, more than the 28 that its egg
/ leaves on the pile. Its food reserve (20 at most) falls by 0.025 a cycle; below 16 it is hungry
/ and eats what lies on its place; below 10, with no food on its place, it calls the workers with
/ "feedme". A larva that starves
/ (food below 4) loses 10 units of development a cycle; when its food is gone it dies without a
/ successor.
/
class Larva {system TBroodAgent type larva  next Pupa }
var cureLevel {min 0.000 max 2.000 init 2.000 value -1.000 increment -0.001 delta 0.000}
var foodLevel {min 0.000 max 20.000 init 12.000 value -1.000 increment -0.025 delta 6.000}
var lifeTime {min 0.000 max 4000.000 init 0.000 value -1.000 increment 1.000 delta 0.000}
stim dry {range external type threshold}
	{if ((stim[humidity] > 0.000) & (stim[humidity] < 30.000))
	then 10.000
	else 0.000}
/ The hunger call, made only while no food lies on the larva's place (food there is felt at 20): it
/ grows as the larva's food runs down below 10, by 2 for each unit (an intensity below 0 counts as
/ 0), and the larvae of the pile add up their calls, so a pile that stays hungry calls louder and
/ louder and moves more and more workers.
stim feedme {range external type threshold}
	{if (stim[food] < 19.500)
	then ((10.000 - value[foodLevel]) * 2.000)
	else 0.000}
/ Care: a larva's cureLevel falls by 0.001 a cycle unless a worker tends it; below 1 it calls
/ "care" (heard up to seven steps away), and the larvae of a place add up their calls.
stim care {range external type threshold}
	{if (value[cureLevel] < 1.000)
	then 8.000
	else 0.000}
/ Conditions joined with "|" (or); "&" is and. Operators have no precedence: use parentheses. A larva
/ whose food or care has run out ends its stage too, but dies without a successor.
stim grown {range internal type threshold}
	{if ((value[lifeTime] = max[lifeTime]) | ((value[foodLevel] = min[foodLevel]) | (value[cureLevel] = min[cureLevel])))
	then 20.000
	else 0.000}
stim hunger {range internal type threshold}
	{if (value[foodLevel] < 16.000)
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
/ runs out. lifeTime is also its age (a worker is born with 0 to 19999 of it), and what a worker does
/ changes with its age: until lifeTime reaches 40000 it stays home, by the queen and the brood;
/ older, it walks the whole nest.
/ calm is how loud a call of the larvae must be before this worker answers it: a whole number from
/ 2 to 21, drawn when the worker is born, so that a weak call moves a few workers and only a loud
/ one moves many.
/
class Worker {system TMovingAgent type worker }
var calm {min 0.000 max 40.000 init 2.000 value -1.000 increment 0.000 delta 20.000}
var carryingCapacity {min 1.000 max 1.000 init 1.000 value 1.000 increment 0.000 delta 0.000}
var cureLevel {min 0.000 max 1.000 init 1.000 value -1.000 increment 0.000 delta 0.000}
var foodLevel {min 0.000 max 20.000 init 14.000 value -1.000 increment -0.002 delta 6.000}
var lifeTime {min 0.000 max 180000.000 init 0.000 value -1.000 increment 1.000 delta 20000.000}
stim end {range internal type threshold}
	{if ((value[lifeTime] = max[lifeTime]) | (value[foodLevel] = min[foodLevel]))
	then 10.000
	else 0.000}
/ An old worker feels like exploring; a young one that has strayed (the queen's odour below 34:
/ more than six steps from her) feels like going home.
stim explore {range internal type threshold}
	{if (value[lifeTime] > 40000.000)
	then 10.000
	else 0.000}
/ A worker's own stimulus of a name it also perceives comes after the perceived one and takes its
/ place: here the larvae's call, as the worker hears it, is passed on only when it is louder than
/ the worker's calm (the response threshold of each worker), and is 0 otherwise.
stim care {range internal type threshold}
	{if (stim[care] > value[calm])
	then stim[care]
	else 0.000}
stim feedme {range internal type threshold}
	{if (stim[feedme] > value[calm])
	then stim[feedme]
	else 0.000}
stim home {range internal type threshold}
	{if ((value[lifeTime] < 40000.000) & (stim[queen] < 34.000))
	then 10.000
	else 0.000}
stim hungry {range internal type threshold}
	{if (value[foodLevel] < 6.000)
	then 10.000
	else 0.000}
/ At rest a worker walks at random: "move" steps ahead, or aside when the way ahead is taken, and
/ never onto a place where a worker already stands, so resting workers spread out instead of
/ piling up. "default" is always felt at 1, so any other call takes a resting worker away.
task default {weight 1 threshold 0}
{repeat move()
}
/ Nursing: up the larvae's call for care to the larvae that make it; "cure" with a name tends every
/ larva on the place that emits it and needs it (its cureLevel gains 1, up to its maximum of 2), and
/ fails when none does; then two steps aside, to leave the place to the others.
task care {weight 2 threshold 5 weightincrement 0.000}
{repeat follow(care)
do cure(care)
do move()
do move()
}
/ Carrying brood to the pile: walk up the "dry" call to the brood that makes it, pick one up, walk
/ to the queen; "stop putDown()" puts the load down wherever the task ends.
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
/ Exploring: the old workers walk at random through the whole nest, the chambers, the corridors and
/ the foraging ground, in bouts of 20 steps (activity 10, less 0.5 a step); weightincrement 0
/ keeps the bouts as they are.
task explore {weight 1 threshold 5 weightincrement 0.000 activityleveldecrement 0.500}
{repeat move()
}
/ Feeding the larvae: out to the food (a name given twice counts twice, so food near at hand wins
/ over the food locations, loc_food, that lead the way out), a heap of food picked up, back to the
/ queen, by whom the brood lies. The activity falls by 0.1 a cycle only, to last the walk there and
/ back. The weight grows each time: a worker that has fed the larvae answers them sooner.
task feedme {weight 3 threshold 10 weightincrement 0.020 activityleveldecrement 0.100}
{repeat follow(food food loc_food)
do carryOne(food)
repeat follow(queen)
stop putDown()
}
/ Going home: a few steps up the queen's odour (activity 10, less 3 a step), so the young workers
/ keep within about six steps of her without all standing on her place.
task home {weight 1 threshold 5 weightincrement 0.000 activityleveldecrement 3.000}
{repeat follow(queen)
}
/ A hungry worker walks to the nearest food, on the pile or out on the foraging ground, and eats until
/ it is no longer hungry (16 of 20).
task hungry {weight 5 threshold 5 weightincrement 0.000 activityleveldecrement 0.100}
{repeat follow(food food loc_food)
repeat eat(food)
}
endClass Worker
