// The S3 store of the publishing tests: s3rver, which checks each request's
// AWS Signature V4 itself (its own key S3RVER, secret S3RVER), with the
// bucket "talfix". Arguments: the s3rver module's path, the port, the folder.
import { pathToFileURL } from 'node:url'

// Debian 12's Node.js 18 lacks what the store's router calls on each request.
if (!Array.prototype.toReversed) {
  Object.defineProperty(Array.prototype, 'toReversed', {
    value() {
      return [...this].reverse()
    },
    configurable: true,
    writable: true,
  })
}

const [module, port, folder] = process.argv.slice(2)
const { default: S3rver } = await import(pathToFileURL(module).href)
await new S3rver({
  address: '127.0.0.1',
  port: Number(port),
  directory: folder,
  silent: true,
  configureBuckets: [{ name: 'talfix' }],
}).run()
