/ Brood care and sorting: workers gather scattered brood where the humidity is right and keep it there.
/
/ The question: the brood of a nest lies scattered, as after a disturbance. Can workers that know only
/ the local call of a larva and the gradient of humidity bring the brood together on the humid places,
/ and keep it there?
/
/ The mechanism is a call and two gradients. A larva that feels humidity but less than next to a
/ source (a source emits 30, one step away it is felt at 29) calls "dry". A worker that perceives
/ the call, weakened by one unit per step, climbs it to the larva, picks it up, climbs the humidity
/ gradient to the source, and puts the larva down where the climb ends: on the source or on a place
/ next to it, where the larva is quiet. Idle workers wander at random, so every corner of the nest is
/ visited in time.
/
/ Nest: broodroom.nst, 28 x 16 free places, with two sources of humidity by its left wall. The
/ experiment scatters 24 larvae over the nest and puts 4 workers in the middle.
/ What to expect: the share of larvae on or next to a source of humidity, counted in the snapshots
/ (simul001.exp), rises from its scattered start (none of the 24) to all of them within a few hours
/ and stays there, while the workers' task frequencies (taskfreq) show the carrying dying down.
/
/ 500 cycles make a simulated hour, 12000 a day.

species Broodcare {polygyny false}

/ The pictures: IMAGES/broodcare.bmp, one row per set in this order; "worker+larva" is a worker
/ carrying a larva.
graphics broodcare.bmp {size 20}
{larva 1
worker 8
worker+larva 8
}

/ ------------------------------------------------------------------------------------------------
/ Larva: brood that neither grows nor eats here (its variables are constants), so that the sorting
/ alone is seen. Its call: 6 while it feels humidity below 29, else nothing. Brood that has not
/ perceived anything yet (just put down) feels no humidity and does not call; it perceives at its
/ next cycle and renews its call every 20 cycles.
/
class Larva {system TBroodAgent type larva }
var cureLevel {min 1.000 max 1.000 init 1.000 value 1.000 increment 0.000 delta 0.000}
var foodLevel {min 10.000 max 10.000 init 10.000 value 10.000 increment 0.000 delta 0.000}
var lifeTime {min 0.000 max 0.000 init 0.000 value 0.000 increment 0.000 delta 0.000}
stim dry {range external type threshold}
	{if ((stim[humidity] > 0.000) & (stim[humidity] < 29.000))
	then 6.000
	else 0.000}
endClass Larva

/ ------------------------------------------------------------------------------------------------
/ Worker: never hungry, never old; it wanders, and carries larvae that call.
/
class Worker {system TMovingAgent type worker }
var carryingCapacity {min 1.000 max 1.000 init 1.000 value 1.000 increment 0.000 delta 0.000}
var cureLevel {min 1.000 max 1.000 init 1.000 value 1.000 increment 0.000 delta 0.000}
var foodLevel {min 20.000 max 20.000 init 20.000 value 20.000 increment 0.000 delta 0.000}
var lifeTime {min 0.000 max 0.000 init 0.000 value 0.000 increment 0.000 delta 0.000}
/ Idle, a worker wanders: "move" never fails, so the walk lasts until a call takes over.
task default {weight 1 threshold 0}
{repeat move()
}
/ Carrying: a call of 6 felt at distance d activates the task at 2 x (6 - d), which must exceed 4:
/ a worker answers larvae up to three steps away, so larvae are found by wandering near them. Up
/ the call to the larva, pick it up, up the humidity to the source; a climb of a source's gradient
/ that finds no higher place takes one random step and ends, and "stop putDown()" puts the larva
/ down there. The activity falls by 0.1 a cycle, enough to cross the nest; the weight does not learn.
task dry {weight 2 threshold 4 weightincrement 0.000 thresholdincrement 0.000 thresholddecrement 0.000 activityleveldecrement 0.100}
{repeat follow(dry)
do carryOne(dry)
repeat follow(humidity)
stop putDown()
}
endClass Worker
