
species Living {polygyny false}
graphics kernel.bmp {size 20}
{obstacle 16
humidity 1
light 1
loc_food 1
outside 1
food 1
}
/ Brood that matures into workers; it calls with the stimulus larva.
class Larva {system TBroodAgent type larva  next Worker }
var cureLevel {min 0.000 max 10.000 init 5.000 value -1.000 increment 0.000 delta 0.000}
var foodLevel {min 0.000 max 10.000 init 5.000 value -1.000 increment 0.000 delta 0.000}
var lifeTime {min 0.000 max 100.000 init 0.000 value -1.000 increment 0.000 delta 0.000}
stim default {range internal type fixed}
	{value 1.000}
stim larva {range external type fixed}
	{value 6.000}
endClass Larva
/ A larva that grows into a queen.
class RoyalLarva {system TBroodAgent type larva  next Queen }
var cureLevel {min 0.000 max 10.000 init 5.000 value -1.000 increment 0.000 delta 0.000}
var foodLevel {min 0.000 max 10.000 init 5.000 value -1.000 increment 0.000 delta 0.000}
var lifeTime {min 0.000 max 100.000 init 0.000 value -1.000 increment 0.000 delta 0.000}
stim default {range internal type fixed}
	{value 1.000}
stim larva {range external type fixed}
	{value 6.000}
endClass RoyalLarva
/ Brood whose call grows with its age.
class Grub {system TBroodAgent type grub }
var cureLevel {min 0.000 max 10.000 init 5.000 value -1.000 increment 0.000 delta 0.000}
var foodLevel {min 0.000 max 10.000 init 5.000 value -1.000 increment 0.000 delta 0.000}
var lifeTime {min 0.000 max 1000.000 init 0.000 value -1.000 increment 1.000 delta 0.000}
stim default {range internal type fixed}
	{value 1.000}
stim grub {range external type normal}
	{value value[lifeTime]}
endClass Grub
/ A worker; its stimulus worker is what kill and carry of workers look for. Its tasks larva and food
/ are never triggered (weight 0): they are there to be made current by the tests.
class Worker {system TMovingAgent type worker }
var carryingCapacity {min 0.000 max 10.000 init 1.000 value -1.000 increment 0.000 delta 0.000}
var cureLevel {min 0.000 max 10.000 init 5.000 value -1.000 increment 0.000 delta 0.000}
var foodLevel {min 0.000 max 10.000 init 5.000 value -1.000 increment 0.000 delta 0.000}
var lifeTime {min 0.000 max 100.000 init 0.000 value -1.000 increment 0.000 delta 0.000}
stim default {range internal type fixed}
	{value 1.000}
stim worker {range external type fixed}
	{value 3.000}
task food {weight 0 threshold 100}
{do putDown()
}
task larva {weight 0 threshold 100}
{do putDown()
}
endClass Worker
/ A walker that does nothing but walk.
class Walker {system TMovingAgent type walker }
var carryingCapacity {min 0.000 max 10.000 init 1.000 value -1.000 increment 0.000 delta 0.000}
var cureLevel {min 0.000 max 10.000 init 5.000 value -1.000 increment 0.000 delta 0.000}
var foodLevel {min 0.000 max 10.000 init 5.000 value -1.000 increment 0.000 delta 0.000}
var lifeTime {min 0.000 max 100.000 init 0.000 value -1.000 increment 0.000 delta 0.000}
stim default {range internal type fixed}
	{value 1.000}
task default {weight 1 threshold 0}
{repeat move()
}
endClass Walker
/ A queen whose offspring are larvae.
class Queen {system TReproductiveAgent type queen  gives Larva }
var carryingCapacity {min 0.000 max 10.000 init 1.000 value -1.000 increment 0.000 delta 0.000}
var cureLevel {min 0.000 max 10.000 init 5.000 value -1.000 increment 0.000 delta 0.000}
var foodLevel {min 0.000 max 10.000 init 5.000 value -1.000 increment 0.000 delta 0.000}
var lifeTime {min 0.000 max 100.000 init 0.000 value -1.000 increment 0.000 delta 0.000}
var reproducingInterval {min 0.000 max 500.000 init 0.000 value -1.000 increment 0.000 delta 0.000}
stim default {range internal type fixed}
	{value 1.000}
stim queen {range external type fixed}
	{value 4.000}
endClass Queen
/ A passive marker that emits scent: a fixed gradient for walkers to follow.
class Marker {system TPassiveAgent type marker }
stim default {range internal type fixed}
	{value 1.000}
stim scent {range external type fixed}
	{value 5.000}
endClass Marker
