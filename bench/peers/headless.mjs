// The library makes a drawing context of 1 x 1 pixels when it loads, for its colours; a run without views
// needs none, so a stand-in that draws nothing serves.
if (typeof globalThis.OffscreenCanvas === 'undefined') {
    globalThis.OffscreenCanvas = class {
        constructor(width, height) {
            this.width = width
            this.height = height
        }
        getContext() {
            return {
                canvas: this,
                fillRect() {},
                getImageData: () => ({ data: new Uint8ClampedArray(4) }),
                set fillStyle(value) {},
            }
        }
    }
}
