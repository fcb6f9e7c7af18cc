// The stock ants model of agentscript, headless: 100 x 100 patches, 1,000 ants. Prints the ticks per second
// and the ant-updates per second, counted as ants times ticks.
//
// The model lets its ants out one a tick (an ant whose id is not below the tick count returns at once), so a
// run timed from the start would count ants that never move: over 500 ticks half of the 1,000 never leave
// the nest. The run therefore first runs 1,000 ticks untimed, after which every ant is out, and then times
// 500 ticks in which every ant moves each tick, as every worker of our stress colony lives each cycle.
import { register } from 'node:module'
import './headless.mjs'

register('./hooks.mjs', import.meta.url)
const { default: AntsModel } = await import('/models/AntsModel.js')

const ants = 1000
const warmTicks = 1000
const ticks = 500
const model = new AntsModel({ minX: -50, maxX: 49, minY: -50, maxY: 49 })
model.population = ants
await model.startup()
model.setup()
for (let i = 0; i < warmTicks; i++) model.step()
const start = process.hrtime.bigint()
for (let i = 0; i < ticks; i++) model.step()
const seconds = Number(process.hrtime.bigint() - start) / 1e9
if (model.patches.length !== 100 * 100 || model.turtles.length !== ants || model.ticks !== warmTicks + ticks) {
    console.error('the model is not the one asked for')
    process.exit(1)
}
console.log(`ticks_per_second ${ticks / seconds}`)
console.log(`ant_updates_per_second ${(ants * ticks) / seconds}`)
