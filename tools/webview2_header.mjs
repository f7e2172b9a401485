// Reads the interfaces of the web view SDK's header (MIDL output): each interface's name, its
// uuid, its base and its own methods in declaration order.
import fs from 'node:fs';

const stripComments = (text) => text.replace(/\/\*[\s\S]*?\*\//g, ' ').replace(/\/\/[^\n]*/g, ' ');

export function readInterfaces(headerPath) {
  const text = fs.readFileSync(headerPath, 'utf8');
  // Only the C++ declarations: the C (CINTERFACE) vtables repeat every method.
  const block = /MIDL_INTERFACE\("([0-9a-fA-F-]{36})"\)\s*(\w+)\s*:\s*public\s+(\w+)\s*\{\s*public:([\s\S]*?)\n\s*\};/g;
  const method = /virtual\s+HRESULT\s+STDMETHODCALLTYPE\s+(\w+)\s*\(([\s\S]*?)\)\s*=\s*0\s*;/g;
  const interfaces = new Map();
  for (const [, uuid, name, base, body] of text.matchAll(block)) {
    const methods = [...stripComments(body).matchAll(method)].map(([, methodName, params]) => ({
      name: methodName,
      params: params.replace(/\s+/g, ' ').trim(),
    }));
    interfaces.set(name, { name, uuid: uuid.toLowerCase(), base, methods });
  }
  if (interfaces.size === 0) throw new Error(`no interfaces found in ${headerPath}`);
  return interfaces;
}

// The GUID's parts as C initialiser numbers: 0x76eceacb, 0x0462, 0x4d94, then eight bytes.
export function guidParts(uuid) {
  const hex = uuid.replace(/-/g, '');
  const bytes = [];
  for (let i = 16; i < 32; i += 2) bytes.push('0x' + hex.slice(i, i + 2));
  return ['0x' + hex.slice(0, 8), '0x' + hex.slice(8, 12), '0x' + hex.slice(12, 16), ...bytes];
}
