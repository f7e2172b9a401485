// Embeds the built page: node gen_assets.mjs <dist> <out-dir>
// Writes into <out-dir>:
//   embedded_assets.bin   the Brotli streams back to back (one per distinct file content)
//   embedded_assets.S     pulls the blob into the object file with .incbin (fast to compile)
//   embedded_assets.cpp   the table: entries, the perfect-hash index, the script hashes
//   embedded_assets.json  the same table as data, for tests and size reports
// The perfect hash must agree with path_hash / PerfectHashIndex in src/shell/embedded_assets.cpp.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import crypto from 'node:crypto';
import { cppString } from './cpp_text.mjs';

const MASK64 = (1n << 64n) - 1n;

// FNV-1a, 64 bits, over the key's UTF-8 bytes: the one pass over the key a lookup makes.
function pathHash(key) {
  let h = 0xcbf29ce484222325n;
  for (const byte of Buffer.from(key, 'utf8')) h = ((h ^ BigInt(byte)) * 0x100000001b3n) & MASK64;
  return h;
}

// The slot of a key's hash under one bucket seed: the seed is folded into the hash and mixed
// (the splitmix64 finaliser), so trying another seed costs no second pass over the key.
function slotOf(hash, seed, slotCount) {
  let z = (hash ^ ((BigInt(seed) * 0x9e3779b97f4a7c15n) & MASK64)) & MASK64;
  z = ((z ^ (z >> 30n)) * 0xbf58476d1ce4e5b9n) & MASK64;
  z = ((z ^ (z >> 27n)) * 0x94d049bb133111ebn) & MASK64;
  z ^= z >> 31n;
  return Number(z % BigInt(slotCount));
}

const bucketOf = (hash, bucketCount) => Number((hash >> 32n) % BigInt(bucketCount));

const MAX_SEED = 1 << 22;

// Hash and displace: keys are spread over buckets by the hash's high half; each bucket, largest
// first, gets the first seed that puts all its keys into free slots. Minimal: one slot per key.
// Returns {seeds, slots} with slots[i] the index (into keys) of the key stored in slot i.
function buildPerfectHash(keys) {
  if (keys.length === 0) return { seeds: [], slots: [] };
  const hashes = keys.map(pathHash);
  if (new Set(hashes).size !== hashes.length) throw new Error('two paths share one 64-bit hash');
  for (let bucketCount = Math.ceil(keys.length / 4); ; bucketCount = Math.ceil(bucketCount * 1.5) + 1) {
    const buckets = Array.from({ length: bucketCount }, (_, b) => ({ b, members: [] }));
    hashes.forEach((h, i) => buckets[bucketOf(h, bucketCount)].members.push(i));
    buckets.sort((x, y) => y.members.length - x.members.length || x.b - y.b);
    const slots = new Array(keys.length).fill(-1);
    const seeds = new Array(bucketCount).fill(0);
    let placedAll = true;
    for (const { b, members } of buckets) {
      if (members.length === 0) break;
      let seed = 0;
      for (; seed < MAX_SEED; seed++) {
        const taken = members.map((i) => slotOf(hashes[i], seed, keys.length));
        if (new Set(taken).size === taken.length && taken.every((s) => slots[s] === -1)) {
          taken.forEach((s, k) => (slots[s] = members[k]));
          seeds[b] = seed;
          break;
        }
      }
      if (seed === MAX_SEED) {
        placedAll = false;
        break;
      }
    }
    if (placedAll) return { seeds, slots };
  }
}

function walk(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const full = path.join(dir, e.name);
    return e.isDirectory() ? walk(full) : [full];
  });
}

// A std::array definition; numbers go sixteen to a line, anything else one to a line.
function cppArray(type, name, items) {
  if (items.length === 0) return `const std::array<${type}, 0> ${name} = {};`;
  const perLine = items.every((i) => /^\d+$/.test(i)) ? 16 : 1;
  const lines = [];
  for (let i = 0; i < items.length; i += perLine) lines.push(`    ${items.slice(i, i + perLine).join(', ')},`);
  return `const std::array<${type}, ${items.length}> ${name} = {{\n${lines.join('\n')}\n}};`;
}

function generate(dist, outDir) {
  fs.mkdirSync(outDir, { recursive: true });
  const files = walk(dist)
    .map((full) => ({ key: '/' + path.relative(dist, full).split(path.sep).join('/'), full }))
    .sort((a, b) => Buffer.compare(Buffer.from(a.key), Buffer.from(b.key)));

  const streams = new Map(); // content digest -> {offset, length}
  const chunks = [];
  let offset = 0;
  let rawBytes = 0;
  const entries = [];
  const scriptHashes = [];
  for (const f of files) {
    const bytes = fs.readFileSync(f.full);
    rawBytes += bytes.length;
    const digest = crypto.createHash('sha256').update(bytes).digest();
    const id = digest.toString('hex');
    if (!streams.has(id)) {
      const packed = zlib.brotliCompressSync(bytes, {
        params: {
          [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
          [zlib.constants.BROTLI_PARAM_LGWIN]: zlib.constants.BROTLI_MAX_WINDOW_BITS,
          [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
        },
      });
      streams.set(id, { offset, length: packed.length });
      chunks.push(packed);
      offset += packed.length;
    }
    entries.push({ path: f.key, ...streams.get(id), size: bytes.length, sha256: id });
    if (f.key.endsWith('.js')) scriptHashes.push(`'sha256-${digest.toString('base64')}'`);
  }
  // Every page gets its own (here empty) list of hashes beyond the table-wide ones.
  const pages = entries.filter((e) => e.path.endsWith('.html')).map((e) => ({ page: e.path, hashes: [] }));
  const index = buildPerfectHash(entries.map((e) => e.path));
  const pageIndex = buildPerfectHash(pages.map((p) => p.page));

  const binPath = path.resolve(outDir, 'embedded_assets.bin');
  fs.writeFileSync(binPath, Buffer.concat(chunks));
  fs.writeFileSync(
    path.join(outDir, 'embedded_assets.S'),
    // Preprocessed, so that one file serves ELF and PE objects.
    `#if defined(_WIN32)\n    .section .rdata,"dr"\n#else\n    .section .rodata\n#endif\n` +
      `    .global nerith_embedded_blob\n    .balign 16\nnerith_embedded_blob:\n` +
      `    .incbin "${binPath.replaceAll('\\', '/')}"\n    .global nerith_embedded_blob_end\n` +
      `nerith_embedded_blob_end:\n    .byte 0\n` +
      `#if defined(__ELF__)\n    .section .note.GNU-stack,"",@progbits\n#endif\n`,
  );

  const pageLists = pages.map((p, i) => cppArray('std::string_view', `kPageHashes${i}`, p.hashes.map(cppString)));
  const cpp = `// Generated by tools/gen_assets.mjs; do not edit.
#include <array>

#include "shell/embedded_assets.h"

extern "C" const std::uint8_t nerith_embedded_blob[];

namespace nerith::shell {
namespace {

${cppArray('EmbeddedAsset', 'kEntries', entries.map((e) => `{${cppString(e.path)}, {nerith_embedded_blob + ${e.offset}, ${e.length}}}`))}
${cppArray('std::uint32_t', 'kSeeds', index.seeds.map(String))}
${cppArray('std::uint32_t', 'kSlots', index.slots.map(String))}
${cppArray('std::string_view', 'kScriptHashes', scriptHashes.map(cppString))}
${pageLists.join('\n')}
${cppArray('PageScriptHashEntry', 'kPages', pages.map((p, i) => `{${cppString(p.page)}, kPageHashes${i}}`))}
${cppArray('std::uint32_t', 'kPageSeeds', pageIndex.seeds.map(String))}
${cppArray('std::uint32_t', 'kPageSlots', pageIndex.slots.map(String))}

const EmbeddedAssetTable kTable{kEntries, {kSeeds, kSlots}, kScriptHashes, kPages, {kPageSeeds, kPageSlots}};

}  // namespace

const EmbeddedAssetTable& embedded_asset_table() { return kTable; }

}  // namespace nerith::shell
`;
  fs.writeFileSync(path.join(outDir, 'embedded_assets.cpp'), cpp);

  const manifest = {
    rawBytes,
    storedBytes: offset,
    streams: streams.size,
    entries,
    index,
    scriptHashes,
    pages,
    pageIndex,
  };
  fs.writeFileSync(path.join(outDir, 'embedded_assets.json'), JSON.stringify(manifest, null, 1) + '\n');
  return manifest;
}

const [dist, outDir] = process.argv.slice(2);
if (!dist || !outDir) {
  console.error('usage: node gen_assets.mjs <dist> <out-dir>');
  process.exit(2);
}
generate(dist, outDir);
