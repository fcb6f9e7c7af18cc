// The stock ants model of agentscript, headless: 100 x 100 patches, 1,000 ants, 500 ticks. Prints the ticks
// per second and the ant-updates per second, counted as ants times ticks (the model lets its ants out one
// a tick, and an ant not yet out costs next to nothing, as a waiting agent of ours does).
import { register } from 'node:module'
import './headless.mjs'

register('./hooks.mjs', import.meta.url)
const { default: AntsModel } = await import('/models/AntsModel.js')

const ants = 1000
const ticks = 500
const model = new AntsModel({ minX: -50, maxX: 49, minY: -50, maxY: 49 })
model.population = ants
await model.startup()
model.setup()
const start = process.hrtime.bigint()
for (let i = 0; i < ticks; i++) model.step()
const seconds = Number(process.hrtime.bigint() - start) / 1e9
if (model.patches.length !== 100 * 100 || model.turtles.length !== ants || model.ticks !== ticks) {
    console.error('the model is not the one asked for')
    process.exit(1)
}
console.log(`ticks_per_second ${ticks / seconds}`)
console.log(`ant_updates_per_second ${(ants * ticks) / seconds}`)
