/ Division of labour: workers that learn what they do become specialists.
/
/ The question: two jobs call the workers of a colony. Every worker is born alike, with the same
/ weights and thresholds for both jobs. Do individuals come to specialise, and does that need
/ learning? And does specialisation depend on the size of the colony?
/
/ The mechanism is the response threshold with reinforcement. The brood pile calls "nurse", the
/ refuse pile calls "clean"; each call grows while its pile is neglected and falls when a worker
/ tends it. A worker perceives a call weakened by one unit per step of distance; the call times
/ the worker's weight for that job is its activation, and the job starts when the activation
/ exceeds the threshold. When the job ends, its weight grows by weightincrement times the share of
/ the job's activity used up: a worker that has done a job answers its call sooner the next time,
/ arrives first, and keeps the job for itself; the threshold of a job it does not do rises (a
/ negative thresholddecrement). With the three increments at 0 nobody learns, and who does a job
/ depends only on where a worker happens to be when a call rises.
/
/ What to expect, in the last day's task frequencies: with learning, a few workers tend each pile
/ and the others rest; the larger the colony, the more of it rests while specialists work, and the
/ higher the division-of-labour index (resting, the task "default", counts as an activity). Without
/ learning every worker does the same mix of both jobs and rest, and the index is near 0.
/
/ The colony is made at the start by its queen, who lays colonySize workers (one every 20 cycles)
/ and then rests in the middle of the nest: a study sweeps the colony's size with
/ Queen.colonySize.value. The piles and their calls are the same for every colony size, so the work
/ per worker falls as the colony grows.
/
/ Nest: workroom.nst, 23 x 7 free places; the experiment puts the brood pile at its left end, the
/ refuse pile at its right end and the queen in the middle, eleven steps from each pile.
/ The task-frequency file (taskfreq) counts, per worker, the cycles given to each job: the
/ division-of-labour index of the studies is computed from it.
/
/ 500 cycles make a simulated hour, 12000 a day.

species Division {polygyny false}

/ The pictures: IMAGES/division.bmp, one row per set in this order.
graphics division.bmp {size 20}
{queen 8
brood 1
refuse 1
worker 8
}

/ ------------------------------------------------------------------------------------------------
/ BroodPile: the brood that needs nursing, one pile on one place. It is a brood agent that never
/ grows (its lifeTime and foodLevel are constants) and has no task: it only calls. Its cureLevel is
/ the state of care, 10 when tended; it falls by 0.015 a cycle, and every "cure" of a worker raises
/ it by 1. The call is twenty times the care missing: 100 when half the care is missing. A brood
/ agent renews its call every 20 cycles.
/
class BroodPile {system TBroodAgent type brood }
var cureLevel {min 0.000 max 10.000 init 10.000 value -1.000 increment -0.015 delta 0.000}
var foodLevel {min 10.000 max 10.000 init 10.000 value 10.000 increment 0.000 delta 0.000}
var lifeTime {min 0.000 max 0.000 init 0.000 value 0.000 increment 0.000 delta 0.000}
stim nurse {range external type normal}
	{value ((max[cureLevel] - value[cureLevel]) * 20.000)}
endClass BroodPile

/ ------------------------------------------------------------------------------------------------
/ RefusePile: the other job, the same in every respect but its call, "clean".
/
class RefusePile {system TBroodAgent type refuse }
var cureLevel {min 0.000 max 10.000 init 10.000 value -1.000 increment -0.015 delta 0.000}
var foodLevel {min 10.000 max 10.000 init 10.000 value 10.000 increment 0.000 delta 0.000}
var lifeTime {min 0.000 max 0.000 init 0.000 value 0.000 increment 0.000 delta 0.000}
stim clean {range external type normal}
	{value ((max[cureLevel] - value[cureLevel]) * 20.000)}
endClass RefusePile

/ ------------------------------------------------------------------------------------------------
/ Queen: she makes the colony and is its resting place. Her reproducingInterval falls by one a
/ cycle; "lay" starts when it has run out, as long as she has laid fewer than colonySize workers.
/ "reproduce" lays a worker on her place, and "cure()" of herself raises her cureLevel by one:
/ here her cureLevel counts the workers she has laid. Her odour, "queen", leads idle workers home.
/
class Queen {system TReproductiveAgent type queen  gives Worker }
var carryingCapacity {min 0.000 max 0.000 init 0.000 value 0.000 increment 0.000 delta 0.000}
var colonySize {min 0.000 max 255.000 init 16.000 value -1.000 increment 0.000 delta 0.000}
var cureLevel {min 0.000 max 255.000 init 0.000 value -1.000 increment 0.000 delta 0.000}
var foodLevel {min 20.000 max 20.000 init 20.000 value 20.000 increment 0.000 delta 0.000}
var lifeTime {min 0.000 max 0.000 init 0.000 value 0.000 increment 0.000 delta 0.000}
var reproducingInterval {min 0.000 max 20.000 init 0.000 value -1.000 increment -1.000 delta 0.000}
stim lay {range internal type threshold}
	{if ((value[reproducingInterval] < 1.000) & (value[cureLevel] < value[colonySize]))
	then 10.000
	else 0.000}
stim queen {range external type fixed}
	{value 40.000}
task lay {weight 1 threshold 5 weightincrement 0.000 thresholdincrement 0.000 thresholddecrement 0.000}
{do reproduce()
do cure()
}
endClass Queen

/ ------------------------------------------------------------------------------------------------
/ Worker: never hungry, never old (its variables are constants), it only works and rests.
/
class Worker {system TMovingAgent type worker }
var carryingCapacity {min 1.000 max 1.000 init 1.000 value 1.000 increment 0.000 delta 0.000}
var cureLevel {min 1.000 max 1.000 init 1.000 value 1.000 increment 0.000 delta 0.000}
var foodLevel {min 20.000 max 20.000 init 20.000 value 20.000 increment 0.000 delta 0.000}
var lifeTime {min 0.000 max 0.000 init 0.000 value 0.000 increment 0.000 delta 0.000}
/ Idle, a worker walks back to the queen and then wanders at random (a "move" never fails, so the
/ rest lasts until a call takes over): where it stands when a call rises is a matter of chance.
/ The rest's activity is 1 and never falls, so any job activated above 1 interrupts it.
task default {weight 1 threshold 0 thresholddecrement 0.000}
{repeat follow(queen)
repeat move()
}
/ Nursing: walk up the call to the pile and tend it until it needs no more care. A worker eleven
/ steps away starts at a call of 71 (60 + 11): after about 240 cycles of neglect. The activity falls
/ by 3 a cycle, enough for the walk. Learning: the weight grows by 0.5 times the share of the
/ activity used (a worker that has nursed answers a weaker call); and the negative
/ thresholddecrement raises this job's threshold by 2 whenever another task starts, until the job
/ is started again, which resets it: a job not done is forgotten.
task nurse {weight 1 threshold 60 weightincrement 0.500 thresholdincrement 0.000 thresholddecrement -20.000 activityleveldecrement 3.000}
{repeat follow(nurse)
repeat cure(nurse)
}
/ Cleaning: the same for the refuse pile.
task clean {weight 1 threshold 60 weightincrement 0.500 thresholdincrement 0.000 thresholddecrement -20.000 activityleveldecrement 3.000}
{repeat follow(clean)
repeat cure(clean)
}
endClass Worker
