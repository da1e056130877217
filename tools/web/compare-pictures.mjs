// Compares the screenshots of two headless runs, picture by picture: the
// same file names in both folders, the same size, and every colour channel
// of every pixel within TOLERANCE levels (0..255) of the other.
//
// usage: node tools/web/compare-pictures.mjs TOLERANCE FOLDER_A FOLDER_B
// Prints one line per picture that is off and a closing line with the count
// and the largest difference found; exit status 1 when any is off, or when
// neither folder holds a picture.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';

// The program's own screenshots: 8-bit RGB or RGBA, not interlaced.
function decodePng(file) {
  const bytes = readFileSync(file);
  const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (!signature.every((b, i) => bytes[i] === b)) throw new Error(`${file}: not a PNG`);
  let width = 0, height = 0, channels = 0;
  const idat = [];
  for (let at = 8; at + 8 <= bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colour, , , interlace] = body.subarray(8, 13);
      channels = { 2: 3, 6: 4 }[colour] ?? 0;
      if (depth !== 8 || channels === 0 || interlace !== 0) {
        throw new Error(`${file}: only 8-bit RGB or RGBA without interlacing is read here`);
      }
    } else if (type === 'IDAT') {
      idat.push(body);
    } else if (type === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  if (raw.length < (stride + 1) * height) throw new Error(`${file}: image data cut short`);
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = y * stride;
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? out[row + i - channels] : 0;
      const b = y > 0 ? out[row - stride + i] : 0;
      const c = i >= channels && y > 0 ? out[row - stride + i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else if (filter !== 0) throw new Error(`${file}: unknown filter ${filter}`);
      out[row + i] = (line[i] + predicted) & 0xff;
    }
  }
  return { width, height, channels, data: out };
}

const [tolText, dirA, dirB] = process.argv.slice(2);
const tolerance = Number(tolText);
if (!dirA || !dirB || !Number.isInteger(tolerance) || tolerance < 0) {
  console.error('usage: node compare-pictures.mjs TOLERANCE FOLDER_A FOLDER_B');
  process.exit(2);
}
const names = (dir) => readdirSync(dir).filter((n) => n.endsWith('.png')).sort();
const namesA = names(dirA);
const namesB = new Set(names(dirB));
let off = 0, largest = 0, exact = 0;
// Two runs that took no screenshot agree on nothing.
if (namesA.length === 0 && namesB.size === 0) {
  console.log(`DIFFERS  no pictures in ${dirA} or ${dirB}`);
  off++;
}
for (const n of namesB) {
  if (!namesA.includes(n)) {
    console.log(`DIFFERS  picture ${n}: only in ${dirB}`);
    off++;
  }
}
for (const n of namesA) {
  if (!namesB.has(n)) {
    console.log(`DIFFERS  picture ${n}: only in ${dirA}`);
    off++;
    continue;
  }
  const a = decodePng(join(dirA, n));
  const b = decodePng(join(dirB, n));
  if (a.width !== b.width || a.height !== b.height || a.channels !== b.channels) {
    console.log(`DIFFERS  picture ${n}: ${a.width} x ${a.height} against ${b.width} x ${b.height}`);
    off++;
    continue;
  }
  let worst = 0, worstAt = 0, pixels = 0;
  for (let i = 0; i < a.data.length; i += a.channels) {
    let d = 0;
    for (let k = 0; k < a.channels; k++) d = Math.max(d, Math.abs(a.data[i + k] - b.data[i + k]));
    if (d > tolerance) pixels++;
    if (d > worst) {
      worst = d;
      worstAt = i / a.channels;
    }
  }
  largest = Math.max(largest, worst);
  if (worst === 0) exact++;
  if (pixels > 0) {
    off++;
    const x = worstAt % a.width, y = Math.floor(worstAt / a.width);
    console.log(`DIFFERS  picture ${n}: ${pixels} pixels off by more than ${tolerance}, ` +
                `up to ${worst} levels (at ${x}, ${y} from the top left)`);
  }
}
console.log(`${namesA.length} pictures compared, ${exact} identical, largest difference ${largest} levels ` +
            `(tolerance ${tolerance}), ${off} off`);
process.exit(off === 0 ? 0 : 1);
