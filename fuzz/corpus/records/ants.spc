/ A small ant species for the tests of the species reader: classes out of name order,
/ records in free layout, inheritance, a stimulus of no kind and lines after the end marker.
species Ants {polygyny true}
graphics kernel.bmp {size 20}
{worker 1
queen 1
worker+food 1
obstacle 16
}
class larva {system TBroodAgent type larva next Ant }
var foodLevel {min 0 max 10 init 5 increment -0.01 delta 3}
stim hungry {range external type threshold}
	{if (value[foodLevel] < 8)
	then (max[foodLevel] - value[foodLevel])
	else 0}
task mature {weight 1 threshold 0}
{repeat mature()}
endClass larva
class Ant {system TMovingAgent type worker gives Egg }
var hunger {min 0 max 10 init 0 increment 0.1}
var carryingCapacity {value 2.5}
stim odour {range external type fixed}
	{value 3}
task forage {weight 1 threshold 5}
{repeat follow(food -light)
do carryOne(food)
stop putDown()
}
endClass Ant
class Worker
{system TMovingAgent type worker extends Ant}
var hunger {min 0 max 20 init 1}
task feed {threshold 2 weight 0.25}
{do eat(larva)}
endClass Worker
class Egg {system TBroodAgent type egg next larva}
stim quiet {range internal type }
	{}
var lifeTime {min 0 max 100 init 0 increment 1}
endClass Egg
//End Species
class Ignored {system TFood type ignored}
endClass Ignored
