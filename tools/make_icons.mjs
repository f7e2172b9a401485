// Draws the logo and every icon file from one description of the picture:
//   node tools/make_icons.mjs
// Writes web/public/nerith-{light,dark}.png, icons/{32x32,128x128,128x128@2x}.png, icons/icon.ico,
// icons/icon.icns and src/context/default_window_icon.h (the 16-pixel picture as raw RGBA).
// The outputs are committed: the build reads them and never runs this script.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

// The picture in a 128-unit square: a rounded tile filling it and four left-aligned bars, like
// lines of text, the third in the accent colour.
const UNITS = 128;
const TILE_RADIUS = 28;
const BAR_LEFT = 23;
const BAR_TOP = 25;
const BAR_STEP = 22;
const BAR_HEIGHT = 12;
const BAR_LENGTHS = [82, 65, 47, 14];
const ACCENT_BAR = 2;

const PALETTES = {
  // Shown on dark themes.
  light: { tile: '#e5dcc9', bar: '#1a1822', accent: '#b8a4f0' },
  // Shown on light themes; also the application icon.
  dark: { tile: '#1a1822', bar: '#fbf8f1', accent: '#6b4fbb' },
};

const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));

// Inside a rectangle whose corners are rounded by `r` (a bar with r = height/2 is a pill).
function inRoundedRect(x, y, left, top, width, height, r) {
  if (x < left || x > left + width || y < top || y > top + height) return false;
  const cx = Math.min(Math.max(x, left + r), left + width - r);
  const cy = Math.min(Math.max(y, top + r), top + height - r);
  return (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
}

// Which paint covers a point of the 128-unit square: null (outside the tile), 'tile', 'bar' or 'accent'.
function paintAt(x, y) {
  if (!inRoundedRect(x, y, 0, 0, UNITS, UNITS, TILE_RADIUS)) return null;
  for (let i = 0; i < BAR_LENGTHS.length; i++) {
    const top = BAR_TOP + i * BAR_STEP;
    if (inRoundedRect(x, y, BAR_LEFT, top, BAR_LENGTHS[i], BAR_HEIGHT, BAR_HEIGHT / 2))
      return i === ACCENT_BAR ? 'accent' : 'bar';
  }
  return 'tile';
}

// RGBA pixels, row by row from the top, anti-aliased by averaging a grid of samples per pixel.
function render(size, palette) {
  const colours = { tile: rgb(palette.tile), bar: rgb(palette.bar), accent: rgb(palette.accent) };
  const grid = size <= 64 ? 16 : 8;
  const scale = UNITS / size;
  const out = Buffer.alloc(size * size * 4);
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      const sum = [0, 0, 0];
      let covered = 0;
      for (let sy = 0; sy < grid; sy++) {
        for (let sx = 0; sx < grid; sx++) {
          const paint = paintAt((px + (sx + 0.5) / grid) * scale, (py + (sy + 0.5) / grid) * scale);
          if (!paint) continue;
          covered++;
          for (let c = 0; c < 3; c++) sum[c] += colours[paint][c];
        }
      }
      const o = (py * size + px) * 4;
      if (covered === 0) continue;
      for (let c = 0; c < 3; c++) out[o + c] = Math.round(sum[c] / covered);
      out[o + 3] = Math.round((255 * covered) / (grid * grid));
    }
  }
  return out;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function pngChunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// One row filtered with the PNG filter type that leaves the smallest absolute sum.
function filterRow(pixels, size, y) {
  const stride = size * 4;
  const row = pixels.subarray(y * stride, (y + 1) * stride);
  const up = (i) => (y > 0 ? pixels[(y - 1) * stride + i] : 0);
  const left = (i) => (i >= 4 ? row[i - 4] : 0);
  const upLeft = (i) => (i >= 4 && y > 0 ? pixels[(y - 1) * stride + i - 4] : 0);
  const paeth = (i) => {
    const a = left(i), b = up(i), c = upLeft(i);
    const p = a + b - c;
    const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
  };
  const predictors = [() => 0, left, up, (i) => (left(i) + up(i)) >> 1, paeth];
  let best = null;
  predictors.forEach((predict, type) => {
    const line = Buffer.alloc(stride + 1);
    line[0] = type;
    let cost = 0;
    for (let i = 0; i < stride; i++) {
      line[i + 1] = (row[i] - predict(i)) & 0xff;
      cost += line[i + 1] < 128 ? line[i + 1] : 256 - line[i + 1];
    }
    if (!best || cost < best.cost) best = { cost, line };
  });
  return best.line;
}

function encodePng(pixels, size) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; // bit depth
  header[9] = 6; // RGBA
  const rows = Array.from({ length: size }, (_, y) => filterRow(pixels, size, y));
  const data = zlib.deflateSync(Buffer.concat(rows), { level: 9 });
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', header),
    pngChunk('IDAT', data),
    pngChunk('IEND', Buffer.alloc(0)),
  ]);
}

// An icon group of PNG images (the form that holds 256-pixel images).
function encodeIco(images) {
  const header = Buffer.alloc(6 + 16 * images.length);
  header.writeUInt16LE(0, 0);
  header.writeUInt16LE(1, 2);
  header.writeUInt16LE(images.length, 4);
  let offset = header.length;
  images.forEach(({ size, png }, i) => {
    const e = 6 + 16 * i;
    header[e] = size >= 256 ? 0 : size;
    header[e + 1] = size >= 256 ? 0 : size;
    header.writeUInt16LE(1, e + 4); // colour planes
    header.writeUInt16LE(32, e + 6); // bits per pixel
    header.writeUInt32LE(png.length, e + 8);
    header.writeUInt32LE(offset, e + 12);
    offset += png.length;
  });
  return Buffer.concat([header, ...images.map((image) => image.png)]);
}

function encodeIcns(entries) {
  const parts = entries.map(({ type, png }) => {
    const head = Buffer.alloc(8);
    head.write(type, 0, 'ascii');
    head.writeUInt32BE(png.length + 8, 4);
    return Buffer.concat([head, png]);
  });
  const head = Buffer.alloc(8);
  head.write('icns', 0, 'ascii');
  head.writeUInt32BE(8 + parts.reduce((n, p) => n + p.length, 0), 4);
  return Buffer.concat([head, ...parts]);
}

function cppByteArray(name, bytes) {
  const lines = [];
  for (let i = 0; i < bytes.length; i += 16) lines.push('    ' + [...bytes.subarray(i, i + 16)].join(', ') + ',');
  return `// clang-format off\ninline constexpr std::array<std::uint8_t, ${bytes.length}> ${name} = {\n${lines.join('\n')}\n};\n// clang-format on\n`;
}

const pngCache = new Map();
function png(size, palette = 'dark') {
  const key = `${palette}-${size}`;
  if (!pngCache.has(key)) pngCache.set(key, encodePng(render(size, PALETTES[palette]), size));
  return pngCache.get(key);
}

function write(relative, bytes) {
  const target = path.join(root, relative);
  fs.mkdirSync(path.dirname(target), { recursive: true });
  fs.writeFileSync(target, bytes);
  console.log(`${relative}: ${bytes.length} bytes`);
}

write('web/public/nerith-light.png', png(128, 'light'));
write('web/public/nerith-dark.png', png(128, 'dark'));
write('icons/32x32.png', png(32));
write('icons/128x128.png', png(128));
write('icons/128x128@2x.png', png(256));
write('icons/icon.ico', encodeIco([16, 24, 32, 48, 64, 128, 256].map((size) => ({ size, png: png(size) }))));
write(
  'icons/icon.icns',
  encodeIcns(
    [
      ['icp4', 16],
      ['icp5', 32],
      ['icp6', 64],
      ['ic07', 128],
      ['ic08', 256],
      ['ic09', 512],
      ['ic11', 32],
      ['ic12', 64],
      ['ic13', 256],
      ['ic14', 512],
    ].map(([type, size]) => ({ type, png: png(size) })),
  ),
);
write(
  'src/context/default_window_icon.h',
  `#pragma once
// Generated by tools/make_icons.mjs; do not edit. The 16-pixel application icon as 8-bit RGBA,
// row by row from the top: the same picture as the 16-pixel image of icons/icon.ico.

#include <array>
#include <cstdint>

namespace nerith {

${cppByteArray('kDefaultWindowIcon', render(16, PALETTES.dark))}
}  // namespace nerith
`,
);
