// Resolves the capability grants into the C++ tables the shell checks page calls against.
//   node gen_capabilities.mjs <capabilities-dir> <out.cpp>
//
// Inputs: <dir>/*.json are capabilities (window patterns, web-view patterns, local or remote pages,
// permission references); <dir>/permissions/*.json are the permission manifests of the facilities.
// A manifest lists its facility's commands (each gets an `allow-<c>` and a `deny-<c>` permission,
// "_" written "-"), further permissions (command groups, or scope permissions that name no command),
// named permission sets and its default set. Any unresolvable reference fails the build.
import fs from 'node:fs';
import path from 'node:path';

const [dir, out] = process.argv.slice(2);
if (!dir || !out) {
  console.error('usage: node gen_capabilities.mjs <capabilities-dir> <out.cpp>');
  process.exit(2);
}

function fail(message) {
  console.error(`gen_capabilities: ${message}`);
  process.exit(1);
}

function readJson(file) {
  try {
    return JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch (e) {
    fail(`${file}: ${e.message}`);
  }
}

function jsonFiles(folder) {
  if (!fs.existsSync(folder)) return [];
  return fs
    .readdirSync(folder)
    .filter((name) => name.endsWith('.json'))
    .sort()
    .map((name) => path.join(folder, name));
}

// The name a facility's commands carry before "|": the group name for the shell's core groups.
function shortName(facility) {
  return facility.startsWith('core:') ? facility.slice('core:'.length) : facility;
}

function loadManifest(file) {
  const m = readJson(file);
  if (typeof m.facility !== 'string') fail(`${file}: no facility key`);
  const permissions = new Map();
  for (const command of m.commands ?? []) {
    const id = command.replaceAll('_', '-');
    permissions.set(`allow-${id}`, { allow: [command], deny: [], scope: null });
    permissions.set(`deny-${id}`, { allow: [], deny: [command], scope: null });
  }
  for (const p of m.permissions ?? []) {
    if (permissions.has(p.identifier)) fail(`${file}: permission ${p.identifier} defined twice`);
    permissions.set(p.identifier, {
      allow: p.commands?.allow ?? [],
      deny: p.commands?.deny ?? [],
      scope: p.scope ?? null,
    });
  }
  const sets = new Map((m.sets ?? []).map((s) => [s.identifier, s.permissions]));
  sets.set('default', m.default ?? []);
  return { facility: m.facility, short: shortName(m.facility), permissions, sets };
}

const manifests = new Map();
for (const file of jsonFiles(path.join(dir, 'permissions'))) {
  const m = loadManifest(file);
  if (manifests.has(m.facility)) fail(`${file}: facility ${m.facility} has two manifests`);
  manifests.set(m.facility, m);
}

// "core:path:default" names the default set of the manifest "core:path"; a reference without a
// facility key belongs to the manifest it is listed in.
function splitReference(reference, context) {
  const colon = reference.lastIndexOf(':');
  if (colon < 0) {
    if (!context) fail(`permission reference ${reference} names no facility`);
    return [context, reference];
  }
  return [reference.slice(0, colon), reference.slice(colon + 1)];
}

const allowed = new Map();
const denied = new Map();
const globalScopes = new Map();

function addGrant(table, key, grant) {
  if (!table.has(key)) table.set(key, []);
  table.get(key).push(grant);
}

function resolveCapability(capability, file) {
  const grant = {
    windows: capability.windows ?? [],
    webviews: capability.webviews ?? [],
    local: capability.local !== false,
  };
  if (!grant.local) fail(`${file}: remote pages are not supported`);
  // A permission reached twice (through two sets) still grants once.
  const reached = new Set();

  function visit(reference, context, trail) {
    const [facility, id] = splitReference(reference, context);
    const manifest = manifests.get(facility);
    if (!manifest) fail(`${file}: ${reference}: no manifest for facility ${facility}`);
    const qualified = `${facility}:${id}`;
    if (trail.includes(qualified)) fail(`${file}: permission sets loop through ${qualified}`);
    if (manifest.sets.has(id)) {
      for (const member of manifest.sets.get(id)) visit(member, facility, [...trail, qualified]);
      return;
    }
    const permission = manifest.permissions.get(id);
    if (!permission) fail(`${file}: ${reference}: no such permission`);
    if (reached.has(qualified)) return;
    reached.add(qualified);

    const commands = permission.allow.length + permission.deny.length;
    if (commands > 0 && permission.scope) fail(`${file}: ${qualified}: command scopes are not supported`);
    for (const command of permission.allow) addGrant(allowed, `${manifest.short}|${command}`, grant);
    for (const command of permission.deny) addGrant(denied, `${manifest.short}|${command}`, grant);
    if (commands === 0) {
      if (!globalScopes.has(facility)) globalScopes.set(facility, { allow: [], deny: [] });
      const scope = globalScopes.get(facility);
      scope.allow.push(...(permission.scope?.allow ?? []));
      scope.deny.push(...(permission.scope?.deny ?? []));
    }
  }

  for (const reference of capability.permissions ?? []) visit(reference, null, []);
}

for (const file of jsonFiles(dir)) resolveCapability(readJson(file), file);

// --- C++ output ---------------------------------------------------------------------------------

function cppString(text) {
  let s = '"';
  for (const ch of text) {
    const code = ch.codePointAt(0);
    if (ch === '"' || ch === '\\') s += '\\' + ch;
    else if (code < 0x20) s += '\\x' + code.toString(16).padStart(2, '0') + '""';
    else s += ch;
  }
  return s + '"';
}

const grants = [];
function grantName(grant) {
  let index = grants.indexOf(grant);
  if (index < 0) index = grants.push(grant) - 1;
  return `grant${index}`;
}

function stringList(list) {
  return `{${list.map(cppString).join(', ')}}`;
}

function tableLines(member, table) {
  const byteOrder = (a, b) => (Buffer.compare(Buffer.from(a), Buffer.from(b)));
  return [...table.keys()].sort(byteOrder).map((key) => {
    const list = table.get(key).map(grantName).join(', ');
    return `  t.${member}.emplace(${cppString(key)}, std::vector<CommandGrant>{${list}});`;
  });
}

function scopeLines() {
  return [...globalScopes.entries()].map(([facility, scope]) => {
    const entries = (list) => `{${list.map((e) => `Json::parse(${cppString(JSON.stringify(e))})`).join(', ')}}`;
    return `  t.global_scopes.emplace(${cppString(facility)}, ScopeEntries{${entries(scope.allow)}, ${entries(scope.deny)}});`;
  });
}

const body = [...tableLines('allowed_commands', allowed), ...tableLines('denied_commands', denied), ...scopeLines()];
const grantLines = grants.map(
  (g, i) =>
    `  const CommandGrant grant${i}{${stringList(g.windows)}, ${stringList(g.webviews)}, ${g.local}, std::nullopt};`,
);

fs.mkdirSync(path.dirname(out), { recursive: true });
fs.writeFileSync(
  out,
  `// Generated by tools/gen_capabilities.mjs from capabilities/; do not edit.
#include "shell/capabilities.h"

namespace nerith::shell {

CapabilityTables resolved_capability_tables() {
  CapabilityTables t;
${grantLines.join('\n')}
${body.join('\n')}
  t.has_app_manifest = false;
  return t;
}

}  // namespace nerith::shell
`,
);
