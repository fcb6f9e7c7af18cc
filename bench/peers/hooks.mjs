// The package's models import the library by the paths of its web site ("/src/Model.js"); under Node they
// are given the library's bundle instead, which holds the same classes.
import './headless.mjs'

const bundle = new URL('./node_modules/agentscript/dist/agentscript.js', import.meta.url).href
const models = new URL('./node_modules/agentscript/models/', import.meta.url)
const shims = { '/src/World.js': 'World', '/src/Model.js': 'Model', '/src/utils.js': 'util' }

export async function resolve(specifier, context, next) {
    if (specifier in shims) return { url: 'peer-shim:' + shims[specifier], shortCircuit: true }
    if (specifier.startsWith('/models/')) return next(new URL('.' + specifier.slice('/models'.length), models).href, context)
    return next(specifier, context)
}

export async function load(url, context, next) {
    if (!url.startsWith('peer-shim:')) return next(url, context)
    const name = url.slice('peer-shim:'.length)
    let source = `import { ${name} } from '${bundle}'\nexport default ${name}\n`
    if (name === 'util') {
        const { util } = await import(bundle)
        source += Object.keys(util)
            .map(key => `export const ${key} = util.${key}`)
            .join('\n')
    }
    return { format: 'module', source, shortCircuit: true }
}
