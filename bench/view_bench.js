// The route viewer's page in headless Chromium: its size, the time from navigation until it
// is drawn (median of several loads), and the time of one redraw at several zooms and while
// panning. Figures only: nothing here passes or fails.
//
//   node view_bench.js NAME=PAGE...
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { createRequire } = require('node:module');
const { pathToFileURL } = require('node:url');
const puppeteer = createRequire(path.join(__dirname, '..', 'tests', 'browser', 'package.json'))('puppeteer-core');

const LOADS = 7;
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

(async () => {
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu'],
  });
  console.log('| page | size | drawn after (median of ' + LOADS + ' loads) | redraw: whole line | 100 km | 10 km | 1 km | pan step (median) |');
  console.log('|---|---|---|---|---|---|---|---|');
  for (const arg of process.argv.slice(2)) {
    const [name, file] = arg.split('=');
    const size = fs.statSync(file).size;
    const ready = [];
    let page;
    for (let i = 0; i < LOADS; i++) {
      page = await browser.newPage();
      await page.setViewport({ width: 1500, height: 1000 });
      await page.goto(pathToFileURL(file).href, { waitUntil: 'load' });
      await page.waitForSelector('body[data-ready="1"]');
      ready.push(await page.evaluate(() => window.viewer.readyMs));
      if (i < LOADS - 1) await page.close();
    }
    const redraw = await page.evaluate(() => {
      const v = window.viewer;
      const total = v.data.cellCount * v.data.cellMetres;
      const times = (d0, d1) => {
        const t = [];
        for (let i = 0; i < 15; i++) {
          v.state.d0 = d0; v.state.d1 = d1;
          const a = performance.now();
          v.render();
          t.push(performance.now() - a);
        }
        t.sort((a, b) => a - b);
        return t[7];
      };
      const mid = total / 2;
      const out = { whole: times(0, total) };
      for (const [k, span] of [['100', 100000], ['10', 10000], ['1', 1000]]) out[k] = times(mid - span / 2, mid + span / 2);
      const pan = [];
      for (let i = 0; i < 60; i++) {
        const d0 = mid - 25000 + i * 500;
        v.state.d0 = d0; v.state.d1 = d0 + 50000;
        const a = performance.now();
        v.render();
        pan.push(performance.now() - a);
      }
      pan.sort((a, b) => a - b);
      out.pan = pan[30];
      return out;
    });
    await page.close();
    const ms = (v) => v.toFixed(1) + ' ms';
    console.log(`| ${name} | ${(size / 1e6).toFixed(2)} MB | ${ms(median(ready))} | ${ms(redraw.whole)} | ${ms(redraw['100'])} | ${ms(redraw['10'])} | ${ms(redraw['1'])} | ${ms(redraw.pan)} |`);
  }
  await browser.close();
})().catch((e) => { console.error(e); process.exit(1); });
