// The route viewer: linked views of one compiled scenario on one distance axis and one cursor.
// Everything it shows comes decoded from the page's data (view-data): the page computes only
// where to draw it.
(function () {
  'use strict';
  const started = performance.now();
  const data = JSON.parse(document.getElementById('view-data').textContent);
  const svg = document.getElementById('view');
  const NS = 'http://www.w3.org/2000/svg';
  const CELL = data.cellMetres;
  const CELLS = data.cellCount;
  const TOTAL = Math.max(CELL, CELLS * CELL);
  const LEFT = 112;
  const RIGHT_PAD = 16;
  const FONT = 'DejaVu Sans, Liberation Sans, Arial, sans-serif';

  const field = {};
  data.fields.forEach((name, i) => { field[name] = data.cells[i]; });
  const itemAt = new Map();
  data.items.forEach((it) => itemAt.set(it.cell, it));
  const approachAt = new Map();
  data.approach.forEach((a) => approachAt.set(a.cell, a.text));
  const stationByRecord = new Map();
  data.stations.forEach((s) => stationByRecord.set(s.record, s));

  // The layers a user switches; the panels and the item rows follow them.
  const LAYERS = [
    { id: 'plan', label: 'Plan' },
    { id: 'profile', label: 'Profile' },
    { id: 'speed', label: 'Speeds' },
    { id: 'curvature', label: 'Curvature' },
    { id: 'station', label: 'Stations' },
    { id: 'signal', label: 'Signals' },
    { id: 'speedBoard', label: 'Speed boards' },
    { id: 'indicationBoard', label: 'Indication boards' },
    { id: 'tunnel', label: 'Tunnels and mountains' },
    { id: 'reduction', label: 'Reduction points' },
    { id: 'slowdown', label: 'Slowdowns' },
  ];
  if (data.texts) LAYERS.push({ id: 'faults', label: 'Faults and warnings' });
  if (data.items.some((it) => it.layer === 'other')) LAYERS.push({ id: 'other', label: 'Other kinds' });
  const ITEM_ROWS = ['station', 'signal', 'speedBoard', 'indicationBoard', 'tunnel', 'reduction', 'slowdown', 'other'];
  const ROW_TITLES = {
    station: 'stations', signal: 'signals', speedBoard: 'speed boards', indicationBoard: 'indication boards',
    tunnel: 'tunnels, mountains', reduction: 'reduction points', slowdown: 'slowdowns', other: 'other kinds',
  };
  const COLOURS = {
    station: '#6a1b9a', signal: '#c62828', speedBoard: '#2e7d32', indicationBoard: '#00838f',
    tunnel: '#5d4037', reduction: '#ef6c00', slowdown: '#f9a825', other: '#616161',
    line: '#1565c0', board: '#2e7d32', limit: '#1565c0', elevation: '#6d4c41', curvature: '#455a64',
  };

  const state = {
    d0: 0, d1: TOTAL, cursor: null, layers: {}, selected: null, width: 0,
  };
  LAYERS.forEach((l) => { state.layers[l.id] = true; });

  const esc = (s) => String(s).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c]));
  const km = (m) => (m / 1000).toFixed(3);
  const f1 = (v) => (Math.round(v * 10) / 10).toString();
  const cellOf = (d) => Math.max(0, Math.min(CELLS - 1, Math.floor(d / CELL)));

  // --- layout ---------------------------------------------------------------------------
  function layout() {
    const panels = [];
    let y = 8;
    const add = (id, title, h) => { panels.push({ id, title, top: y, h }); y += h + 10; };
    if (state.layers.plan && data.x) add('plan', 'plan', 210);
    if (state.layers.profile) add('profile', 'elevation (m)\ngradient (\u2030)', 140);
    if (state.layers.speed) add('speed', 'speed (km/h)', 150);
    if (state.layers.curvature && data.curvature) add('curvature', 'curvature\n(1/km, right +)', 56);
    const rows = ITEM_ROWS.filter((r) => state.layers[r]);
    if (rows.length) add('items', '', rows.length * 18 + 4);
    if (data.texts && state.layers.faults) add('faults', 'faults', 20);
    add('axis', '', 34);
    return { panels, rows, height: y };
  }

  const plotWidth = () => Math.max(100, state.width - LEFT - RIGHT_PAD);
  const X = (d) => LEFT + (d - state.d0) / (state.d1 - state.d0) * plotWidth();
  const D = (px) => state.d0 + (px - LEFT) / plotWidth() * (state.d1 - state.d0);

  // A per-cell series as a path over the cells in view: steps where a cell is wider than a
  // pixel, the least and greatest value of each pixel's cells where it is not.
  function seriesPath(arr, Y) {
    const c0 = Math.max(0, Math.floor(state.d0 / CELL));
    const c1 = Math.min(CELLS, Math.ceil(state.d1 / CELL));
    const W = plotWidth();
    const per = (c1 - c0) / W;
    let d = '';
    let pen = false;
    if (per <= 1.5) {
      for (let c = c0; c < c1; c++) {
        const v = arr[c];
        if (v === null || v === undefined) { pen = false; continue; }
        d += (pen ? 'V' : 'M' + X(c * CELL).toFixed(1) + ',') + Y(v).toFixed(1) + 'H' + X((c + 1) * CELL).toFixed(1);
        pen = true;
      }
      return d;
    }
    for (let px = 0; px < W; px++) {
      const a = Math.floor(c0 + px * per);
      const b = Math.min(c1, Math.max(a + 1, Math.floor(c0 + (px + 1) * per)));
      let lo = Infinity;
      let hi = -Infinity;
      for (let c = a; c < b; c++) {
        const v = arr[c];
        if (v === null || v === undefined) continue;
        if (v < lo) lo = v;
        if (v > hi) hi = v;
      }
      if (lo === Infinity) { pen = false; continue; }
      const x = (LEFT + px + 0.5).toFixed(1);
      d += (pen ? 'L' : 'M') + x + ',' + Y(hi).toFixed(1) + 'L' + x + ',' + Y(lo).toFixed(1);
      pen = true;
    }
    return d;
  }

  function rangeOf(arr) {
    let lo = Infinity;
    let hi = -Infinity;
    for (const v of arr) {
      if (v === null || v === undefined) continue;
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    }
    return lo === Infinity ? [0, 0] : [lo, hi];
  }
  const niceStep = (span, n) => {
    const raw = Math.max(span, 1e-9) / n;
    const p = Math.pow(10, Math.floor(Math.log10(raw)));
    return [1, 2, 5, 10].map((k) => k * p).find((s) => s >= raw);
  };
  // The speeds drawn: none where no row or board gives one.
  const lineSpeeds = data.lineSpeed.map((v) => (v > 0 ? v : null));
  const boardSpeeds = data.boardSpeed.map((v) => (v > 0 ? v : null));
  const speedHi = rangeOf(data.lineSpeed.concat(data.boardSpeed))[1];
  const speedMax = Math.max(40, Math.ceil(speedHi / niceStep(speedHi, 5)) * niceStep(speedHi, 5));

  // --- drawing ---------------------------------------------------------------------------
  const text = (x, y, s, attrs) => `<text x="${f1(x)}" y="${f1(y)}" ${attrs || ''}>${esc(s)}</text>`;
  const line = (x1, y1, x2, y2, attrs) => `<line x1="${f1(x1)}" y1="${f1(y1)}" x2="${f1(x2)}" y2="${f1(y2)}" ${attrs}/>`;

  function panelFrame(p, out) {
    const W = plotWidth();
    out.push(`<rect x="${LEFT}" y="${p.top}" width="${W}" height="${p.h}" fill="#ffffff" stroke="#cfd8dc"/>`);
    p.title.split('\n').forEach((t, i) => {
      out.push(text(LEFT - 8, p.top + 14 + i * 13, t, 'font-size="11" text-anchor="end" fill="#37474f"'));
    });
  }

  function drawPlan(p, out) {
    const c0 = Math.max(0, Math.floor(state.d0 / CELL));
    const c1 = Math.min(CELLS - 1, Math.ceil(state.d1 / CELL));
    let minX = Infinity, maxX = -Infinity, minY = Infinity, maxY = -Infinity;
    const step = Math.max(1, Math.floor((c1 - c0) / 4000));
    for (let c = c0; c <= c1; c += step) {
      const x = data.x[c], y = data.y[c];
      if (x === null || y === null) continue;
      minX = Math.min(minX, x); maxX = Math.max(maxX, x); minY = Math.min(minY, y); maxY = Math.max(maxY, y);
    }
    if (minX === Infinity) { out.push(text(LEFT + 8, p.top + 20, 'no plan here', 'font-size="11" fill="#b71c1c"')); return null; }
    const W = plotWidth() - 20, H = p.h - 20;
    const span = Math.max(maxX - minX, maxY - minY, 100);
    const scale = Math.min(W / Math.max(maxX - minX, span * W / H / 4, 1), H / Math.max(maxY - minY, span * H / W / 4, 1));
    const ox = LEFT + 10 + (W - (maxX - minX) * scale) / 2;
    const oy = p.top + 10 + (H - (maxY - minY) * scale) / 2;
    const PX = (x) => ox + (x - minX) * scale;
    const PY = (y) => oy + (maxY - y) * scale;
    const pathOf = (a, b, n) => {
      const k = Math.max(1, Math.floor((b - a) / n));
      let d = '';
      let pen = false;
      for (let c = a; c <= b; c += k) {
        const x = data.x[c], y = data.y[c];
        if (x === null || y === null) { pen = false; continue; }
        d += (pen ? 'L' : 'M') + PX(x).toFixed(1) + ',' + PY(y).toFixed(1);
        pen = true;
      }
      return d;
    };
    out.push(`<clipPath id="plan-clip"><rect x="${LEFT}" y="${p.top}" width="${plotWidth()}" height="${p.h}"/></clipPath>`);
    out.push(`<g clip-path="url(#plan-clip)">`);
    out.push(`<path d="${pathOf(0, CELLS - 1, 3000)}" fill="none" stroke="#b0bec5" stroke-width="1.5"/>`);
    out.push(`<path class="plan-view" d="${pathOf(c0, c1, 2 * plotWidth())}" fill="none" stroke="${COLOURS.line}" stroke-width="2.5" stroke-linejoin="round"/>`);
    if (state.layers.station) {
      // Names where they cover no name already written.
      const boxes = [];
      for (const s of data.stations) {
        const c = cellOf(s.position);
        if (c < c0 || c > c1 || data.x[c] === null) continue;
        const x = PX(data.x[c]), y = PY(data.y[c]);
        out.push(`<circle cx="${f1(x)}" cy="${f1(y)}" r="3.5" fill="#fff" stroke="${COLOURS.station}" stroke-width="1.8"/>`);
        const box = { x0: x + 5, y0: y - 14, x1: x + 7 + s.name.length * 6.2, y1: y };
        if (boxes.some((b) => b.x0 < box.x1 && box.x0 < b.x1 && b.y0 < box.y1 && box.y0 < b.y1)) continue;
        boxes.push(box);
        out.push(text(x + 6, y - 4, s.name, `font-size="10" fill="${COLOURS.station}"`));
      }
    }
    out.push('</g>');
    const bar = niceStep(span / 4, 1);
    out.push(line(LEFT + 10, p.top + p.h - 8, LEFT + 10 + bar * scale, p.top + p.h - 8, 'stroke="#37474f" stroke-width="2"'));
    out.push(text(LEFT + 14 + bar * scale, p.top + p.h - 4, bar >= 1000 ? bar / 1000 + ' km' : bar + ' m', 'font-size="10"'));
    out.push(text(LEFT + plotWidth() - 14, p.top + 16, 'N \u2191', 'font-size="11" text-anchor="end"'));
    return { PX, PY };
  }

  function drawProfile(p, out) {
    const c0 = Math.max(0, Math.floor(state.d0 / CELL));
    const c1 = Math.min(CELLS, Math.ceil(state.d1 / CELL));
    const [lo, hi] = rangeOf(data.elevation.slice(c0, c1 + 1));
    const pad = Math.max(1, (hi - lo) * 0.1);
    const top = p.top + 6, bottom = p.top + p.h - 22;
    const Y = (v) => bottom - (v - (lo - pad)) / (hi - lo + 2 * pad) * (bottom - top);
    out.push(text(LEFT + 4, top + 10, f1(hi) + ' m', 'font-size="10" fill="#6d4c41"'));
    out.push(text(LEFT + 4, bottom - 2, f1(lo) + ' m', 'font-size="10" fill="#6d4c41"'));
    out.push(`<path class="elevation" clip-path="url(#plot-clip)" d="${seriesPath(data.elevation, Y)}" fill="none" stroke="${COLOURS.elevation}" stroke-width="1.8"/>`);
    // The gradient of each stretch, where there is room for its value.
    let c = c0;
    while (c < c1) {
      const g = data.gradient[c];
      let e = c + 1;
      while (e < c1 && data.gradient[e] === g) e++;
      const x0 = Math.max(LEFT, X(c * CELL)), x1 = Math.min(LEFT + plotWidth(), X(e * CELL));
      if (g !== null) {
        out.push(line(x0, p.top + p.h - 1, x0, p.top + p.h - 16, 'stroke="#bcaaa4"'));
        if (x1 - x0 > 34) {
          out.push(text((x0 + x1) / 2, p.top + p.h - 5, (g > 0 ? '+' : '') + g + '\u2030', 'class="gradient-value" font-size="10" text-anchor="middle" fill="#4e342e"'));
        }
      }
      c = e;
    }
  }

  function drawSpeed(p, out) {
    const top = p.top + 4, bottom = p.top + p.h - 4;
    const Y = (v) => bottom - Math.min(v, speedMax) / speedMax * (bottom - top);
    const step = niceStep(speedMax, 4);
    for (let v = step; v < speedMax; v += step) {
      out.push(line(LEFT, Y(v), LEFT + plotWidth(), Y(v), 'stroke="#eceff1"'));
      out.push(text(LEFT - 4, Y(v) + 4, String(v), 'font-size="9" text-anchor="end" fill="#78909c"'));
    }
    if (state.layers.slowdown) {
      for (const s of data.slowdowns) {
        const x0 = X(s.from * CELL), x1 = X(s.to * CELL);
        if (x1 < LEFT || x0 > LEFT + plotWidth()) continue;
        out.push(`<rect class="slowdown" clip-path="url(#plot-clip)" x="${f1(x0)}" y="${top}" width="${f1(Math.max(2, x1 - x0))}" height="${bottom - top}" fill="${COLOURS.slowdown}" fill-opacity="0.25"/>`);
        out.push(line(x0, Y(s.speed), Math.max(x1, x0 + 2), Y(s.speed), 'stroke="#f57f17" stroke-width="2.5" clip-path="url(#plot-clip)"'));
        if (x1 - x0 > 40) out.push(text((x0 + x1) / 2, top + 11, s.speed + ' km/h', 'font-size="10" text-anchor="middle" fill="#e65100"'));
      }
    }
    out.push(`<path class="board-speed" clip-path="url(#plot-clip)" d="${seriesPath(boardSpeeds, Y)}" fill="none" stroke="${COLOURS.board}" stroke-width="1.6" stroke-dasharray="5,3"/>`);
    out.push(`<path class="line-speed" clip-path="url(#plot-clip)" d="${seriesPath(lineSpeeds, Y)}" fill="none" stroke="${COLOURS.limit}" stroke-width="2"/>`);
    const lx = LEFT + plotWidth() - 250;
    out.push(line(lx, top + 8, lx + 18, top + 8, `stroke="${COLOURS.limit}" stroke-width="2"`) + text(lx + 22, top + 12, "train's limit", 'font-size="10"'));
    out.push(line(lx + 100, top + 8, lx + 118, top + 8, `stroke="${COLOURS.board}" stroke-width="1.6" stroke-dasharray="5,3"`) + text(lx + 122, top + 12, 'boards', 'font-size="10"'));
    out.push(`<rect x="${lx + 170}" y="${top + 3}" width="18" height="10" fill="${COLOURS.slowdown}" fill-opacity="0.4"/>` + text(lx + 192, top + 12, 'slowdowns', 'font-size="10"'));
  }

  function drawCurvature(p, out) {
    const mid = p.top + p.h / 2;
    const c0 = Math.max(0, Math.floor(state.d0 / CELL));
    const c1 = Math.min(CELLS, Math.ceil(state.d1 / CELL));
    const curvMax = Math.max(0.1, ...rangeOf(data.curvature.slice(c0, c1 + 1)).map(Math.abs));
    const Y = (v) => mid - v / curvMax * (p.h / 2 - 4);
    out.push(text(LEFT + 4, p.top + 11, '\u00b1' + curvMax, 'font-size="9" fill="#78909c"'));
    out.push(line(LEFT, mid, LEFT + plotWidth(), mid, 'stroke="#b0bec5"'));
    out.push(`<path class="curvature" clip-path="url(#plot-clip)" d="${seriesPath(data.curvature, Y)}" fill="none" stroke="${COLOURS.curvature}" stroke-width="1.4"/>`);
  }

  // The items in view, one mark each (where many share a pixel, the first of them).
  let itemMarks = [];
  function drawItems(p, rows, out) {
    itemMarks = [];
    const rowTop = {};
    rows.forEach((r, i) => {
      rowTop[r] = p.top + 2 + i * 18;
      out.push(text(LEFT - 8, rowTop[r] + 12, ROW_TITLES[r], 'font-size="10" text-anchor="end" fill="#546e7a"'));
      if (i > 0) out.push(line(LEFT, rowTop[r], LEFT + plotWidth(), rowTop[r], 'stroke="#eceff1"'));
    });
    if (state.layers.tunnel && rowTop.tunnel !== undefined) {
      for (const m of data.mountains) {
        const x0 = X(m.from * CELL), x1 = X(m.to * CELL);
        if (x1 < LEFT || x0 > LEFT + plotWidth()) continue;
        out.push(`<rect class="mountain" x="${f1(Math.max(LEFT, x0))}" y="${rowTop.tunnel + 4}" width="${f1(Math.max(1.5, Math.min(x1, LEFT + plotWidth()) - Math.max(LEFT, x0)))}" height="10" fill="#8d6e63" fill-opacity="0.35"><title>mountain type ${m.type}</title></rect>`);
      }
    }
    if (state.layers.station && rowTop.station !== undefined) {
      for (const s of data.stations) {
        const x0 = X(s.start), x1 = X(s.end);
        if (x1 < LEFT || x0 > LEFT + plotWidth()) continue;
        out.push(`<rect x="${f1(Math.max(LEFT, x0))}" y="${rowTop.station + 3}" width="${f1(Math.max(1.5, Math.min(x1, LEFT + plotWidth()) - Math.max(LEFT, x0)))}" height="12" fill="${COLOURS.station}" fill-opacity="0.15"/>`);
        if (s.stopCell === null) {
          // A station without a stop cell: a mark at its position, no cell to point at.
          const x = X(s.position);
          out.push(`<path class="station-without-stop" d="M${f1(x)},${rowTop.station + 4}l4,5l-4,5l-4,-5z" fill="#fff" stroke="${COLOURS.station}" stroke-width="1.5"><title>${esc(s.name)} (no stop cell)</title></path>`);
        }
      }
    }
    const taken = {};
    const W = plotWidth();
    for (const it of data.items) {
      const r = it.layer;
      if (rowTop[r] === undefined) continue;
      const x = X(it.cell * CELL + CELL / 2);
      if (x < LEFT - 1 || x > LEFT + W + 1) continue;
      const px = Math.round(x);
      const key = r + px;
      if (taken[key]) continue;
      taken[key] = true;
      itemMarks.push({ x, row: r, item: it });
      const y = rowTop[r];
      const c = COLOURS[r];
      const cls = `class="item ${r}" data-cell="${it.cell}"`;
      if (r === 'signal') {
        out.push(`<line ${cls} x1="${f1(x)}" y1="${y + 3}" x2="${f1(x)}" y2="${y + 15}" stroke="${c}" stroke-width="2"/>`);
      } else if (r === 'speedBoard') {
        out.push(`<path ${cls} d="M${f1(x - 4)},${y + 4}L${f1(x + 4)},${y + 4}L${f1(x)},${y + 14}Z" fill="${c}"/>`);
      } else if (r === 'station') {
        // Filled where the train stops.
        const st = stationByRecord.get(it.record);
        out.push(`<circle ${cls} cx="${f1(x)}" cy="${y + 9}" r="4" fill="${st && st.stopTime ? c : '#fff'}" stroke="${c}" stroke-width="2"/>`);
      } else {
        out.push(`<rect ${cls} x="${f1(x - 2.5)}" y="${y + 4}" width="5" height="10" fill="${c}"/>`);
      }
    }
    // Names where there is room for them.
    if (rowTop.station !== undefined) {
      const stops = itemMarks.filter((m) => m.row === 'station');
      stops.forEach((m, i) => {
        const name = m.item.label.replace(/^stop: /, '');
        const next = i + 1 < stops.length ? stops[i + 1].x - 6 : LEFT + W;
        if (m.x + 7 + name.length * 6.2 > next) return;
        out.push(text(m.x + 7, rowTop.station + 13, name, `font-size="10" fill="${COLOURS.station}"`));
      });
    }
    return rowTop;
  }

  let faultMarks = [];
  function drawFaults(p, out) {
    faultMarks = [];
    data.diagnostics.forEach((f, i) => {
      if (f.at === null) return;
      const x = X(f.at);
      if (x < LEFT - 1 || x > LEFT + plotWidth() + 1) return;
      const warning = f.level === 'warning';
      faultMarks.push({ x, index: i });
      out.push(`<path class="fault-marker" data-index="${i}" d="M${f1(x)},${p.top + 3}L${f1(x + 6)},${p.top + 17}L${f1(x - 6)},${p.top + 17}Z" fill="${warning ? '#ef6c00' : '#c62828'}"><title>${esc(f.text)}</title></path>`);
    });
  }

  function drawAxis(p, out) {
    const W = plotWidth();
    out.push(line(LEFT, p.top, LEFT + W, p.top, 'stroke="#37474f"'));
    const span = state.d1 - state.d0;
    const major = niceStep(span, Math.max(2, Math.floor(W / 110)));
    for (let d = Math.ceil(state.d0 / major) * major; d <= state.d1; d += major) {
      out.push(line(X(d), p.top, X(d), p.top + 6, 'stroke="#37474f"'));
      const label = major >= 1000 ? (d / 1000).toString() : (d / 1000).toFixed(major >= 100 ? 1 : 2);
      out.push(text(X(d), p.top + 18, label, 'font-size="10" text-anchor="middle"'));
    }
    out.push(text(LEFT + W, p.top + 31, 'km from the start of the line', 'font-size="10" text-anchor="end" fill="#546e7a"'));
  }

  let planFrame = null;
  let axisPanels = [];
  let current = null;
  function render() {
    const t0 = performance.now();
    if (!state.width) state.width = svg.parentNode.clientWidth || 1000;
    const L = layout();
    current = L;
    const out = [];
    out.push(`<rect x="0" y="0" width="${state.width}" height="${L.height}" fill="#ffffff"/>`);
    out.push(`<clipPath id="plot-clip"><rect x="${LEFT}" y="0" width="${plotWidth()}" height="${L.height}"/></clipPath>`);
    axisPanels = [];
    planFrame = null;
    let rowTop = {};
    for (const p of L.panels) {
      if (p.id !== 'axis') panelFrame(p, out);
      if (p.id !== 'plan') axisPanels.push(p);
      out.push(`<g class="panel" data-panel="${p.id}">`);
      if (p.id === 'plan') planFrame = drawPlan(p, out);
      else if (p.id === 'profile') drawProfile(p, out);
      else if (p.id === 'speed') drawSpeed(p, out);
      else if (p.id === 'curvature') drawCurvature(p, out);
      else if (p.id === 'items') rowTop = drawItems(p, L.rows, out);
      else if (p.id === 'faults') drawFaults(p, out);
      else if (p.id === 'axis') drawAxis(p, out);
      out.push('</g>');
    }
    // The end of the line: the model reaches beyond it.
    const firstAxis = axisPanels[0];
    const lastAxis = axisPanels[axisPanels.length - 1];
    if (data.routeLength !== null && firstAxis) {
      const x = X(data.routeLength);
      if (x >= LEFT && x <= LEFT + plotWidth()) {
        out.push(line(x, firstAxis.top, x, lastAxis.top, 'stroke="#b71c1c" stroke-width="1.2" stroke-dasharray="4,3"'));
        out.push(text(x - 4, firstAxis.top + 12, 'end of line', 'font-size="10" text-anchor="end" fill="#b71c1c"'));
      }
    }
    out.push(`<line id="cursor" x1="0" y1="${firstAxis ? firstAxis.top : 0}" x2="0" y2="${lastAxis ? lastAxis.top : 0}" stroke="#d81b60" stroke-width="1" visibility="hidden"/>`);
    out.push(`<circle id="plan-cursor" cx="0" cy="0" r="5" fill="none" stroke="#d81b60" stroke-width="2" visibility="hidden"/>`);
    svg.setAttribute('viewBox', `0 0 ${state.width} ${L.height}`);
    svg.setAttribute('height', L.height);
    svg.setAttribute('font-family', FONT);
    svg.innerHTML = out.join('');
    state.rowTop = rowTop;
    showCursor();
    document.getElementById('range').textContent =
      `km ${km(state.d0)} \u2013 ${km(state.d1)} (${((state.d1 - state.d0) / 1000).toFixed(2)} km in view)`;
    window.viewer.lastDrawMs = performance.now() - t0;
  }

  // --- cursor and hover -----------------------------------------------------------------
  function showCursor() {
    const cur = document.getElementById('cursor');
    const pc = document.getElementById('plan-cursor');
    if (!cur) return;
    if (state.cursor === null) { cur.setAttribute('visibility', 'hidden'); pc.setAttribute('visibility', 'hidden'); return; }
    const x = X(state.cursor);
    const inside = x >= LEFT && x <= LEFT + plotWidth();
    cur.setAttribute('x1', f1(x));
    cur.setAttribute('x2', f1(x));
    cur.setAttribute('visibility', inside ? 'visible' : 'hidden');
    const c = cellOf(state.cursor);
    if (planFrame && data.x && data.x[c] !== null) {
      pc.setAttribute('cx', f1(planFrame.PX(data.x[c])));
      pc.setAttribute('cy', f1(planFrame.PY(data.y[c])));
      pc.setAttribute('visibility', 'visible');
    } else {
      pc.setAttribute('visibility', 'hidden');
    }
  }

  function rowLink(row) {
    if (!row) return data.texts ? '<p class="hint">No row of the texts placed this item.</p>' : '';
    const auto = row.automatic ? `<div>placed by the post-pass (rule ${esc(row.automatic)}) for the item of</div>` : '';
    return `<div class="row-link">${auto}<span class="place">${esc(row.file)}:${row.line}</span><pre>${esc(row.text)}</pre></div>`;
  }

  // What the format tables say of a cell field that one row's value ends in (the stretch
  // fields): its unit, and the row, value and meaning as a tooltip.
  function fieldRow(name) {
    const rows = data.fieldRows && data.fieldRows[name];
    return rows && rows.length === 1 ? rows[0] : null;
  }
  const unitOf = (name) => { const r = fieldRow(name); return r && r.unit ? r.unit : ''; };
  function fieldTitle(name) {
    const r = fieldRow(name);
    return r ? `${r.row}, ${r.name}: ${r.meaning || ''} (${r.how})`.replace(/`/g, '') : '';
  }

  // The cell's fields as the file holds them, and what they mean.
  function cellHtml(c) {
    const kind = field.kind[c];
    const names = data.kinds[kind] || { name: 'unknown', item: 'kind ' + kind };
    const rows = [];
    const shown = new Set();
    const add = (k, v, title) => {
      shown.add(k);
      rows.push(`<tr${title ? ` title="${esc(title)}"` : ''}><td>${esc(k)}</td><td>${esc(v)}</td></tr>`);
    };
    add('kind', `${kind} (${names.name})`);
    const it = itemAt.get(c);
    if (it) it.lines.forEach((l) => { const i = l.indexOf(': '); add(i > 0 ? l.slice(0, i) : '', i > 0 ? l.slice(i + 2) : l); });
    const st = it && it.record !== undefined ? stationByRecord.get(it.record) : undefined;
    if (st) {
      add('stationKind', st.kind);
      add('stopTime', st.stopTime + (st.stopTime ? ' (the train stops)' : ' (no stop)'));
      add('scheduledTime', st.time === null ? 'none' : st.time);
    }
    const decoded = {
      speedStep: field.speedStep[c] ? `${field.speedStep[c]} (${data.lineSpeed[c]} ${unitOf('speedStep')}, the train's limit)` : '0 (no speed row)',
      gradientCode: data.gradient[c] === null ? '0 (no gradient row)' : `${field.gradientCode[c]} (${data.gradient[c] > 0 ? '+' : ''}${data.gradient[c]} ${unitOf('gradientCode')})`,
      approachCode: approachAt.get(c) || '0',
    };
    for (const name of data.fields) {
      if (shown.has(name)) continue;
      if (/^value\d$/.test(name) && field[name][c] === 0) continue;
      add(name, decoded[name] !== undefined ? decoded[name] : String(field[name][c]), fieldTitle(name));
    }
    add('elevation', `${f1(data.elevation[c])} m (from the gradients)`);
    if (data.curvature && data.curvature[c] !== null) {
      const k = data.curvature[c];
      add('curvature', k === 0 ? 'straight' : `${k} 1/km (${k > 0 ? 'right' : 'left'}, radius ${Math.round(1000 / Math.abs(k))} m)`);
    }
    if (data.boardSpeed[c] > 0) add('board speed', `${data.boardSpeed[c]} km/h`);
    for (const s of data.stations) {
      if (c * CELL >= s.start && c * CELL < s.end) add('station area', s.name);
    }
    if (data.x && data.x[c] !== null) add('plan', `x ${data.x[c]} m, y ${data.y[c]} m`);
    let head = `<h2>Cell ${c} \u00b7 km ${km(c * CELL)}\u2013${km((c + 1) * CELL)}</h2>`;
    if (it) head += `<div class="item-name">${esc(it.label)}</div>`;
    return head + `<table>${rows.join('')}</table>` + (it ? rowLink(it.row) : '');
  }

  function hoverCell(c) {
    document.getElementById('hover').innerHTML = cellHtml(c);
    document.getElementById('hover').dataset.cell = c;
  }

  function pointerAt(ev) {
    const r = svg.getBoundingClientRect();
    const scale = state.width / r.width;
    return { x: (ev.clientX - r.left) * scale, y: (ev.clientY - r.top) * scale };
  }

  // The item mark under the pointer in the items track, within a few pixels.
  function itemUnder(pt) {
    if (!current) return null;
    const items = current.panels.find((p) => p.id === 'items');
    if (!items || pt.y < items.top || pt.y > items.top + items.h) return null;
    const row = current.rows[Math.floor((pt.y - items.top - 2) / 18)];
    let best = null;
    for (const m of itemMarks) {
      if (m.row !== row) continue;
      const dx = Math.abs(m.x - pt.x);
      if (dx <= 6 && (!best || dx < best.dx)) best = { dx, item: m.item };
    }
    return best && best.item;
  }
  function faultUnder(pt) {
    const p = current && current.panels.find((q) => q.id === 'faults');
    if (!p || pt.y < p.top || pt.y > p.top + p.h) return null;
    let best = null;
    for (const m of faultMarks) {
      const dx = Math.abs(m.x - pt.x);
      if (dx <= 7 && (!best || dx < best.dx)) best = { dx, index: m.index };
    }
    return best && best.index;
  }

  function planCellNear(pt) {
    if (!planFrame) return null;
    const c0 = Math.max(0, Math.floor(state.d0 / CELL));
    const c1 = Math.min(CELLS - 1, Math.ceil(state.d1 / CELL));
    let best = null;
    let bestD = 15 * 15;
    for (let c = c0; c <= c1; c++) {
      if (data.x[c] === null) continue;
      const dx = planFrame.PX(data.x[c]) - pt.x, dy = planFrame.PY(data.y[c]) - pt.y;
      const d = dx * dx + dy * dy;
      if (d < bestD) { bestD = d; best = c; }
    }
    return best;
  }

  function onMove(ev) {
    const pt = pointerAt(ev);
    if (drag) {
      const dd = (pt.x - drag.x) / plotWidth() * (drag.d1 - drag.d0);
      if (Math.abs(pt.x - drag.x) > 3) drag.moved = true;
      setRange(drag.d0 - dd, drag.d1 - dd);
      return;
    }
    if (pt.x < LEFT || pt.x > LEFT + plotWidth()) return;
    const planPanel = current && current.panels.find((q) => q.id === 'plan');
    if (planPanel && pt.y >= planPanel.top && pt.y <= planPanel.top + planPanel.h) {
      // On the plan, the cell of the line nearest the pointer.
      const c = planCellNear(pt);
      if (c === null) return;
      state.cursor = c * CELL + CELL / 2;
      showCursor();
      hoverCell(c);
      return;
    }
    const it = itemUnder(pt);
    const c = it ? it.cell : cellOf(D(pt.x));
    state.cursor = it ? it.cell * CELL + CELL / 2 : D(pt.x);
    showCursor();
    hoverCell(c);
  }

  function showItem(it) {
    let html = `<h2>${esc(it.label)} \u00b7 cell ${it.cell} \u00b7 km ${km(it.cell * CELL)}</h2><ul>`;
    it.lines.forEach((l) => { html += `<li>${esc(l)}</li>`; });
    html += '</ul>' + valuesHtml(it.values);
    if (it.record !== undefined && stationByRecord.has(it.record)) html += stationHtml(stationByRecord.get(it.record));
    html += rowLink(it.row);
    document.getElementById('detail').innerHTML = html;
    state.selected = it.cell;
  }

  // The values of the item's row: each with its unit, what it means and what its code means,
  // as far as the format table says.
  function valuesHtml(values) {
    if (!values || !values.length) return '';
    let html = '<table class="values">';
    for (const ref of values) {
      const v = Object.assign({}, data.rowFormats[ref.row].values[ref.index], ref);
      const code = ref.code === undefined ? '' : v.codes[ref.code];
      const value = v.value === undefined ? '\u2014' : v.value + (v.unit ? ' ' + v.unit : '');
      const meaning = [v.meaning, code, v.outOfRange ? 'beyond the values that are meaningful' : '']
        .filter((x) => x).map((x) => esc(x).replace(/`([^`]*)`/g, '<code>$1</code>')).join('<br>');
      html += `<tr><td>${esc(v.name)}</td><td>${esc(value)}${meaning ? `<div class="meaning">${meaning}</div>` : ''}</td></tr>`;
    }
    return html + '</table>';
  }

  function stationHtml(s) {
    return `<table><tr><td>station</td><td>${esc(s.name)} (record ${s.record})</td></tr>` +
      `<tr><td>stationKind</td><td>${s.kind}</td></tr>` +
      `<tr><td>position</td><td>${s.position} m</td></tr>` +
      `<tr><td>area</td><td>${s.start} \u2013 ${s.end} m</td></tr>` +
      `<tr><td>stopTime</td><td>${s.stopTime}${s.stopTime ? ' (the train stops)' : ' (no stop)'}</td></tr>` +
      `<tr><td>scheduledTime</td><td>${s.time === null ? 'none' : s.time}</td></tr>` +
      `<tr><td>stop cell</td><td>${s.stopCell === null ? 'none' : s.stopCell}</td></tr></table>`;
  }

  function showFault(i) {
    const f = data.diagnostics[i];
    document.getElementById('detail').innerHTML =
      `<div class="fault ${f.level === 'warning' ? 'warning' : ''}"><pre>${esc(f.text)}</pre></div>`;
  }

  // --- the view's range -----------------------------------------------------------------
  const MIN_SPAN = 10 * CELL;
  function setRange(d0, d1) {
    let span = Math.min(TOTAL, Math.max(MIN_SPAN, d1 - d0));
    let a = (d0 + d1) / 2 - span / 2;
    a = Math.max(0, Math.min(TOTAL - span, a));
    state.d0 = a;
    state.d1 = a + span;
    schedule();
  }
  let pending = false;
  function schedule() {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => { pending = false; render(); });
  }
  function zoom(factor, around) {
    const c = around === undefined ? (state.d0 + state.d1) / 2 : around;
    setRange(c - (c - state.d0) * factor, c + (state.d1 - c) * factor);
  }
  function centreOn(d, span) {
    setRange(d - span / 2, d + span / 2);
  }

  let drag = null;
  svg.addEventListener('mousedown', (ev) => {
    const pt = pointerAt(ev);
    drag = { x: pt.x, d0: state.d0, d1: state.d1, moved: false };
    svg.classList.add('dragging');
    svg.focus();
  });
  window.addEventListener('mouseup', (ev) => {
    if (!drag) return;
    const moved = drag.moved;
    drag = null;
    svg.classList.remove('dragging');
    if (moved) return;
    const pt = pointerAt(ev);
    const fi = faultUnder(pt);
    if (fi !== null) { showFault(fi); return; }
    const it = itemUnder(pt);
    if (it) showItem(it);
  });
  svg.addEventListener('mousemove', onMove);
  svg.addEventListener('wheel', (ev) => {
    ev.preventDefault();
    const pt = pointerAt(ev);
    const at = pt.x >= LEFT && pt.x <= LEFT + plotWidth() ? D(pt.x) : undefined;
    zoom(Math.pow(1.2, ev.deltaY / 100), at);
  }, { passive: false });
  document.addEventListener('keydown', (ev) => {
    if (ev.target && (ev.target.tagName === 'INPUT' || ev.target.tagName === 'SELECT')) return;
    const span = state.d1 - state.d0;
    if (ev.key === '+' || ev.key === '=') zoom(1 / 1.5);
    else if (ev.key === '-' || ev.key === '_') zoom(1.5);
    else if (ev.key === 'ArrowLeft') setRange(state.d0 - span * 0.2, state.d1 - span * 0.2);
    else if (ev.key === 'ArrowRight') setRange(state.d0 + span * 0.2, state.d1 + span * 0.2);
    else if (ev.key === 'Home') setRange(0, TOTAL);
    else return;
    ev.preventDefault();
  });
  document.getElementById('zoom-in').onclick = () => zoom(1 / 1.5);
  document.getElementById('zoom-out').onclick = () => zoom(1.5);
  document.getElementById('zoom-all').onclick = () => setRange(0, TOTAL);

  // --- jump list, kilometre box, layers ---------------------------------------------------
  const jump = document.getElementById('jump');
  for (const s of data.stations) {
    const o = document.createElement('option');
    o.value = s.record;
    o.textContent = `${s.name} (km ${km(s.position)})`;
    jump.appendChild(o);
  }
  jump.addEventListener('change', () => {
    const s = stationByRecord.get(Number(jump.value));
    if (!s) return;
    const half = Math.max((s.end - s.start) / 2 + 1000, 1500);
    centreOn((s.start + s.end) / 2, 2 * half);
    state.cursor = s.position;
    hoverCell(cellOf(s.position));
    const stop = s.stopCell === null ? undefined : itemAt.get(s.stopCell);
    document.getElementById('detail').innerHTML =
      `<h2>${esc(s.name)}</h2>` + stationHtml(s) + (stop ? valuesHtml(stop.values) : '') + rowLink(s.row);
  });

  const kmBox = document.getElementById('km');
  kmBox.addEventListener('keydown', (ev) => {
    if (ev.key !== 'Enter') return;
    const raw = kmBox.value.trim().toLowerCase().replace(/^km\s*/, '');
    let value = NaN;
    const plus = raw.match(/^(\d+)\+(\d{1,3})$/);
    if (plus) value = Number(plus[1]) + Number(plus[2].padStart(3, '0')) / 1000;
    else if (/^\d+([.,]\d*)?$/.test(raw)) value = Number(raw.replace(',', '.'));
    const d = value * 1000;
    if (!Number.isFinite(d) || d < 0 || d > TOTAL) {
      kmBox.classList.add('bad');
      document.getElementById('notice').textContent =
        `"${kmBox.value}" is no kilometre of this line (0 to ${km(TOTAL)}).`;
      return;
    }
    kmBox.classList.remove('bad');
    document.getElementById('notice').textContent = noticeText();
    centreOn(d, Math.min(state.d1 - state.d0, 5000));
    state.cursor = d;
    hoverCell(cellOf(d));
  });

  const layerBox = document.getElementById('layers');
  for (const l of LAYERS) {
    const label = document.createElement('label');
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.checked = true;
    box.id = 'layer-' + l.id;
    box.addEventListener('change', () => { state.layers[l.id] = box.checked; schedule(); });
    label.appendChild(box);
    label.appendChild(document.createTextNode(' ' + l.label));
    layerBox.appendChild(label);
  }

  // --- faults and warnings -----------------------------------------------------------------
  function listFaults() {
    const box = document.getElementById('faults');
    if (!data.texts) return;
    const n = data.diagnostics.length;
    let html = `<h2>Faults and warnings of check (${n})</h2>`;
    if (n === 0) html += '<p class="hint">check finds nothing in the texts.</p>';
    data.diagnostics.forEach((f, i) => {
      html += `<div class="fault ${f.level === 'warning' ? 'warning' : ''}" data-index="${i}"><pre>${esc(f.text)}</pre></div>`;
    });
    box.innerHTML = html;
    box.querySelectorAll('.fault').forEach((el) => {
      el.addEventListener('click', () => {
        const f = data.diagnostics[Number(el.dataset.index)];
        if (f.at !== null) { centreOn(f.at, Math.min(state.d1 - state.d0, 5000)); state.cursor = f.at; }
      });
    });
  }

  function noticeText() {
    return data.textsDiffer ? 'The texts do not compile to the files drawn: the rows they lead to may not be the items\u2019.' : '';
  }

  // --- export ----------------------------------------------------------------------------
  function exportSvg() {
    const copy = svg.cloneNode(true);
    copy.setAttribute('xmlns', NS);
    copy.setAttribute('width', state.width);
    copy.removeAttribute('tabindex');
    for (const id of ['cursor', 'plan-cursor']) {
      const el = copy.querySelector('#' + id);
      if (el && el.getAttribute('visibility') === 'hidden') el.remove();
    }
    return '<?xml version="1.0" encoding="UTF-8"?>\n' + new XMLSerializer().serializeToString(copy) + '\n';
  }
  const csvNumber = (v) => (v === null || v === undefined ? '' : String(v));
  function exportCsv() {
    const slow = new Array(CELLS).fill(null);
    for (const s of data.slowdowns) for (let c = s.from; c < Math.max(s.to, s.from + 1) && c < CELLS; c++) slow[c] = s.speed;
    const lines = ['distance_m,x_m,y_m,elevation_m,gradient_permille,curvature_per_km,line_speed_kmh,board_speed_kmh,slowdown_kmh'];
    for (let c = 0; c < CELLS; c++) {
      lines.push([c * CELL, data.x ? csvNumber(data.x[c]) : '', data.y ? csvNumber(data.y[c]) : '', data.elevation[c],
        csvNumber(data.gradient[c]), data.curvature ? csvNumber(data.curvature[c]) : '',
        data.lineSpeed[c] || '', data.boardSpeed[c] || '', csvNumber(slow[c])].join(','));
    }
    return lines.join('\r\n') + '\r\n';
  }
  function download(name, type, content) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([content], { type }));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    setTimeout(() => { URL.revokeObjectURL(a.href); a.remove(); }, 0);
  }
  const baseName = (data.scenario || 'route') + (data.train ? '_' + data.train : '');
  document.getElementById('export-svg').onclick = () => download(baseName + '_view.svg', 'image/svg+xml', exportSvg());
  document.getElementById('export-csv').onclick = () => download(baseName + '_alignment.csv', 'text/csv', exportCsv());

  window.viewer = { data, state, render, setRange, exportSvg, exportCsv, hoverCell, lastDrawMs: 0 };
  // The width is read once and on resizing: reading it after each drawing would lay out the
  // page twice a frame.
  window.addEventListener('resize', () => { state.width = 0; schedule(); });
  document.getElementById('notice').textContent = noticeText();
  listFaults();
  render();
  window.viewer.readyMs = performance.now();
  window.viewer.startMs = started;
  document.body.dataset.ready = '1';
})();
