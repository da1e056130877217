// Starts the system's Chromium headless through playwright-core. Nothing is
// downloaded: the browser is the one installed (QUIZZARO_CHROMIUM, or
// chromium on PATH).
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';
import { chromium } from 'playwright-core';

export function chromiumPath() {
  if (process.env.QUIZZARO_CHROMIUM) return process.env.QUIZZARO_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = join(dir, name);
      try {
        accessSync(file, constants.X_OK);
        return file;
      } catch { /* not here */ }
    }
  }
  throw new Error('no Chromium found: install Debian\'s chromium or set QUIZZARO_CHROMIUM');
}

// Flags that keep a headless run quiet on a machine without the internet:
// no background connections, no component or sync traffic. Headless
// Chromium lets any page play sound; a phone's browser waits for the
// page's first gesture (its user activation), and so does this one.
const quietFlags = [
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-quic',
  '--no-first-run', '--disable-default-apps', '--autoplay-policy=document-user-activation-required',
];

export async function launchBrowser() {
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args: quietFlags });
}

// A browser with a normal (not incognito) profile kept in `dir`, as a
// player's browser is; `options` as for a context.
export async function launchProfile(dir, options = {}) {
  return chromium.launchPersistentContext(dir, { executablePath: chromiumPath(), headless: true, args: quietFlags, ...options });
}
