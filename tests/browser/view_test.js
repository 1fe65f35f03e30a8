// The route viewer's page in Debian's Chromium: it draws without a script error, the hover box
// decodes a signal, the jump list, the kilometre box, the zoom and the layers move the view,
// an item leads to its row, and check's faults stand on the axis.
//
//   node view_test.js PAGE TEXTS_PAGE ARTEFACTS
// PAGE: the built-in scenario's page; TEXTS_PAGE: a page made with --texts of texts that hold a
// signal on an occupied cell (line 88) after the signal of line 87 at 113050 m.
'use strict';
const assert = require('node:assert/strict');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const puppeteer = require('puppeteer-core');

const [page1, page2, artefacts] = process.argv.slice(2);
const executablePath = process.env.CHROMIUM || '/usr/bin/chromium';

let failures = 0;
let passed = 0;
async function step(name, body) {
  try {
    await body();
    passed++;
    console.log(`ok - ${name}`);
  } catch (e) {
    failures++;
    console.log(`not ok - ${name}\n  ${String(e.stack || e).split('\n').join('\n  ')}`);
  }
}

async function open(browser, file) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1500, height: 1000 });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('request', (r) => { if (!r.url().startsWith('file:') && !r.url().startsWith('blob:') && !r.url().startsWith('data:')) errors.push('request: ' + r.url()); });
  await page.goto(pathToFileURL(file).href, { waitUntil: 'load' });
  await page.waitForSelector('body[data-ready="1"]', { timeout: 30000 });
  return { page, errors };
}

const viewRange = (page) => page.evaluate(() => [window.viewer.state.d0, window.viewer.state.d1]);
const settle = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
async function centreOf(page, selector) {
  const el = await page.$(selector);
  assert.ok(el, `no element ${selector}`);
  const box = await el.boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2, el };
}

(async () => {
  const browser = await puppeteer.launch({
    executablePath,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--allow-file-access-from-files'],
  });
  try {
    const { page, errors } = await open(browser, page1);
    const data = await page.evaluate(() => window.viewer.data);

    await step('the page draws every panel without a script error and loads nothing', async () => {
      assert.deepEqual(errors, []);
      const panels = await page.$$eval('g.panel', (gs) => gs.map((g) => g.dataset.panel));
      assert.deepEqual(panels, ['plan', 'profile', 'speed', 'curvature', 'items', 'axis']);
      assert.ok((await page.$$('line.item.signal')).length > 20);
      assert.equal(await page.$$eval('#jump option', (o) => o.length - 1), data.stations.length);
      assert.equal(await page.title(), 'Torvel_Dolvera \u2014 train 565 \u2014 route viewer');
      console.log(`# drawn ${Math.round(await page.evaluate(() => window.viewer.readyMs))} ms after navigation`);
    });
    await page.screenshot({ path: path.join(artefacts, 'view-whole.png'), fullPage: true });

    await step('hovering a signal shows its cell with the fields decoded', async () => {
      const mark = await centreOf(page, 'line.item.signal');
      const cell = Number(await mark.el.evaluate((e) => e.dataset.cell));
      await page.mouse.move(mark.x, mark.y);
      const hover = await page.$eval('#hover', (e) => e.innerText);
      assert.match(hover, new RegExp(`^Cell ${cell} \u00b7 km ${(cell * 50 / 1000).toFixed(3)}`));
      assert.match(hover, /kind\s+1 \(CellSignal\)/);
      // The aspect pairs by their row's names, the head and the approach codes before it.
      assert.match(hover, /value1\s+s1 \d+, d1 \d+/);
      assert.match(hover, /value4\s+rapp × 10 \+ sx × 3 \+ dx = \d+/);
      assert.match(hover, new RegExp(`cell ${cell - 2}\\s+approach code \\d+`));
      assert.match(hover, /speedStep\s+\d+ \(\d+ km\/h, the train's limit\)/);
    });

    await step('a station picked from the jump list fills the view around it', async () => {
      const s = data.stations[10];
      await page.select('#jump', String(s.record));
      await settle(page);
      const [d0, d1] = await viewRange(page);
      assert.ok(d0 <= s.start && s.end <= d1, `${s.name} ${s.start}-${s.end} outside ${d0}-${d1}`);
      assert.ok(d1 - d0 < 10000, `view of ${d1 - d0} m`);
      const detail = await page.$eval('#detail', (e) => e.innerText);
      assert.match(detail, new RegExp(s.name));
      // The stop's values with the format table's meanings of their codes.
      const ref = data.items.find((it) => it.cell === s.stopCell).values[0];
      const kind = data.rowFormats[ref.row].values[ref.index];
      assert.equal(kind.name, 'stationKind');
      const code = kind.codes[ref.code].replace(/`/g, '');
      assert.ok(detail.includes(code), `no "${code}" in the detail`);
      const names = await page.$$eval('g[data-panel="items"] text', (t) => t.map((x) => x.textContent));
      assert.ok(names.includes(s.name), `no label ${s.name}`);
      assert.match(await page.$eval('#range', (e) => e.textContent), /km in view/);
      // The plan follows: the cursor's ring stands at the station, and pointing there on the
      // plan shows the station's cell.
      const ring = await centreOf(page, '#plan-cursor');
      await page.mouse.move(ring.x, ring.y);
      const cell = Math.floor(s.position / 50);
      const shown = Number((await page.$eval('#hover h2', (e) => e.textContent)).match(/^Cell (\d+)/)[1]);
      assert.ok(Math.abs(shown - cell) <= 1, `cell ${shown} for the station's ${cell}`);
    });
    await page.screenshot({ path: path.join(artefacts, 'view-zoomed.png'), fullPage: true });

    await step('a typed kilometre centres the view and shows its cell', async () => {
      await page.click('#km', { clickCount: 3 });
      await page.type('#km', '200.5');
      await page.keyboard.press('Enter');
      await settle(page);
      const [d0, d1] = await viewRange(page);
      assert.ok(Math.abs((d0 + d1) / 2 - 200500) < 1, `centre ${(d0 + d1) / 2}`);
      assert.match(await page.$eval('#hover', (e) => e.innerText), /^Cell 4010 · km 200\.500/);
      await page.click('#km', { clickCount: 3 });
      await page.type('#km', '9999');
      await page.keyboard.press('Enter');
      assert.equal(await page.$eval('#km', (e) => e.classList.contains('bad')), true);
      assert.match(await page.$eval('#notice', (e) => e.textContent), /no kilometre of this line/);
      assert.deepEqual(await viewRange(page), [d0, d1]);
    });

    await step('wheel, keys and drag zoom and pan on the one axis', async () => {
      await page.keyboard.press('Home');
      await settle(page);
      const whole = await viewRange(page);
      const stage = await centreOf(page, 'g[data-panel="speed"] rect');
      await page.mouse.move(stage.x, stage.y);
      await page.mouse.wheel({ deltaY: -500 });
      await settle(page);
      const zoomed = await viewRange(page);
      assert.ok(zoomed[1] - zoomed[0] < (whole[1] - whole[0]) / 2);
      await page.mouse.down();
      await page.mouse.move(stage.x - 200, stage.y, { steps: 5 });
      await page.mouse.up();
      await settle(page);
      const panned = await viewRange(page);
      assert.ok(panned[0] > zoomed[0], 'a drag to the left moves the view along the line');
      assert.ok(Math.abs((panned[1] - panned[0]) - (zoomed[1] - zoomed[0])) < 1e-6);
      await page.evaluate(() => document.activeElement.blur());
      await page.keyboard.press('-');
      await settle(page);
      const out = await viewRange(page);
      assert.ok(out[1] - out[0] > panned[1] - panned[0]);
    });

    await step('a layer switched off leaves the view and comes back', async () => {
      const before = (await page.$$('line.item.signal')).length;
      assert.ok(before > 0);
      await page.click('#layer-signal');
      await settle(page);
      assert.equal((await page.$$('line.item.signal')).length, 0);
      await page.click('#layer-plan');
      await settle(page);
      assert.equal(await page.$('g[data-panel="plan"]'), null);
      await page.click('#layer-signal');
      await page.click('#layer-plan');
      await settle(page);
      assert.equal((await page.$$('line.item.signal')).length, before);
      assert.ok(await page.$('g[data-panel="plan"]'));
    });

    await step('the view exports as SVG and the alignment as CSV', async () => {
      const result = await page.evaluate(() => {
        const svg = window.viewer.exportSvg();
        const doc = new DOMParser().parseFromString(svg, 'image/svg+xml');
        const csv = window.viewer.exportCsv().split('\r\n');
        return { error: doc.querySelector('parsererror') !== null, root: doc.documentElement.nodeName, paths: doc.querySelectorAll('path').length, head: csv[0], rows: csv.length - 2, row: csv[101] };
      });
      assert.equal(result.error, false);
      assert.equal(result.root, 'svg');
      assert.ok(result.paths > 5);
      assert.equal(result.head, 'distance_m,x_m,y_m,elevation_m,gradient_permille,curvature_per_km,line_speed_kmh,board_speed_kmh,slowdown_kmh');
      assert.equal(result.rows, data.cellCount);
      assert.match(result.row, /^5000,-?[\d.]+,-?[\d.]+,[\d.]+,/);
    });
    assert.deepEqual(errors, [], 'script errors on the page');
    await page.close();

    const second = await open(browser, page2);
    const p2 = second.page;
    await step('with the texts, an item leads to its row', async () => {
      await p2.select('#jump', String((await p2.evaluate(() => window.viewer.data.stations[0].record))));
      await p2.evaluate(() => { window.viewer.setRange(112000, 114500); });
      await settle(p2);
      const mark = await centreOf(p2, 'line.item.signal[data-cell="2262"]');
      await p2.mouse.click(mark.x, mark.y);
      const detail = await p2.$eval('#detail', (e) => e.innerText);
      assert.match(detail, /signal · cell 2262/);
      // The row's values as the cell keeps them: s1 4, tempo 0 (sx 2 and dx 0 share value4).
      assert.match(detail, /\ns1\s+4\n/);
      assert.match(detail, /\ntempo\s+0\n/);
      assert.match(detail, /Torvel_Dolvera_565-\.txt:87\n/);
      assert.match(detail, /segnale, {4}113050, {3}2, 4/);
    });
    await p2.screenshot({ path: path.join(artefacts, 'view-row.png'), fullPage: true });
    await step("check's faults and warnings stand on the axis with their messages", async () => {
      const diags = await p2.evaluate(() => window.viewer.data.diagnostics);
      assert.ok(diags.some((d) => d.level === 'error' && d.at === 113050 && /\[E16\]/.test(d.text)));
      assert.ok(diags.some((d) => d.level === 'warning'));
      const marker = await centreOf(p2, 'path.fault-marker');
      await p2.mouse.click(marker.x, marker.y);
      const detail = await p2.$eval('#detail', (e) => e.innerText);
      assert.match(detail, /:88:1: (error|warning)/);
      const listed = await p2.$eval('#faults', (e) => e.innerText);
      assert.match(listed, /Faults and warnings of check \(\d+\)/);
      assert.match(listed, /error: signal on an occupied cell \[at 113050 m, cell 2262\] \[E16\]/);
    });
    await p2.screenshot({ path: path.join(artefacts, 'view-fault.png'), fullPage: true });
    await step('the texts page draws without a script error', async () => {
      assert.deepEqual(second.errors, []);
    });
  } finally {
    await browser.close();
  }
  console.log(`${passed} passed, ${failures} failed`);
  process.exit(failures ? 1 : 0);
})().catch((e) => {
  console.log(`not ok - ${e.stack || e}`);
  process.exit(1);
});
