// The dashboard page: fetches the figures with the admin token, draws each chart, and edits
// the remote config. The token comes from the URL fragment (#token=...) as a bearer header, or
// else from the sign-in cookie, which the browser sends by itself.
"use strict";

const COLORS = {
  green: "#3fb950", teal: "#1fa2a6", orange: "#ff8c32", yellow: "#f5c211",
  purple: "#8b6cf6", pink: "#ef5f8f", blue: "#3b82f6", ink: "#24324a", grid: "#e7ecf3",
};
const PALETTE = [COLORS.green, COLORS.orange, COLORS.teal, COLORS.purple, COLORS.pink, COLORS.yellow];

function tokenFromFragment() {
  const m = /(?:^|&)token=([^&]*)/.exec(location.hash.slice(1));
  return m ? decodeURIComponent(m[1]) : "";
}
const TOKEN = tokenFromFragment();

async function api(path, options = {}) {
  const headers = Object.assign({}, options.headers || {});
  if (TOKEN) headers["Authorization"] = "Bearer " + TOKEN;
  const res = await fetch(path, Object.assign({}, options, { headers, credentials: "same-origin" }));
  if (res.status === 401) throw Object.assign(new Error("signin"), { signin: true });
  if (!res.ok) throw new Error(path + ": " + res.status);
  return res.json();
}

const charts = {};

// Draws one chart (replacing an old one) and records how many points it drew. A chart of
// counts is empty when every count is 0; a chart of rates (zeroIsData) when it has no value.
function draw(id, config, zeroIsData = false) {
  const canvas = document.getElementById(id);
  if (charts[id]) charts[id].destroy();
  let points = 0;
  for (const ds of config.data.datasets) {
    for (const v of ds.data) if (v !== null && v !== undefined) points++;
  }
  const hasData = zeroIsData ? points > 0 : config.data.datasets.some(ds => ds.data.some(v => v));
  const box = canvas.parentElement;
  box.classList.toggle("empty", !hasData);
  box.dataset.empty = "no data yet";
  config.options = Object.assign({
    responsive: true, maintainAspectRatio: false, animation: false,
    plugins: { legend: { labels: { color: COLORS.ink, boxWidth: 14 } } },
  }, config.options || {});
  charts[id] = new Chart(canvas, config);
  canvas.dataset.points = String(points);
  canvas.dataset.rendered = "1";
}

const shortDate = d => d.slice(5);
const pct = v => (v === null ? null : Math.round(v * 1000) / 10);

function axes(extra = {}) {
  const grid = { color: COLORS.grid };
  return Object.assign({
    x: { grid: { display: false }, ticks: { color: COLORS.ink } },
    y: { beginAtZero: true, grid, ticks: { color: COLORS.ink, precision: 0 } },
  }, extra);
}

function renderLive(live) {
  const el = document.getElementById("live");
  el.innerHTML = "";
  const sum = obj => Object.values(obj || {}).reduce((a, b) => a + b, 0);
  const tile = (label, value, cls) => {
    const t = document.createElement("div");
    t.className = "tile " + cls;
    t.innerHTML = `<div class="value"></div><div class="label"></div>`;
    t.querySelector(".value").textContent = value.toLocaleString();
    t.querySelector(".label").textContent = label;
    el.appendChild(t);
  };
  if (!live) { tile("live counts unavailable", 0, "muted"); return; }
  for (const [name, label] of [["minute", "last minute"], ["hour", "last hour"], ["day", "last day"]]) {
    tile("reports, " + label, sum(live[name].accepted), "good");
  }
  tile("rejected, last hour", sum(live.hour.rejected), sum(live.hour.rejected) ? "bad" : "muted");
  const reasons = Object.entries(live.day.rejected).filter(([, n]) => n > 0)
      .map(([r, n]) => `${r.replace(/_/g, " ")}: ${n}`).join(" · ");
  if (reasons) tile("rejected today: " + reasons, sum(live.day.rejected), "bad");
}

function render(doc) {
  const dates = doc.installs.map(d => shortDate(d.date));
  draw("chart-installs", {
    type: "bar",
    data: { labels: dates, datasets: [{ label: "installs", data: doc.installs.map(d => d.count),
      backgroundColor: COLORS.green, borderRadius: 4 }] },
    options: { scales: axes(), plugins: { legend: { display: false } } },
  });

  const ret = doc.retention;
  draw("chart-retention", {
    type: "line",
    data: { labels: ret.map(r => shortDate(r.date)), datasets: [
      { label: "D1 %", data: ret.map(r => pct(r.d1)), borderColor: COLORS.green, backgroundColor: COLORS.green },
      { label: "D7 %", data: ret.map(r => pct(r.d7)), borderColor: COLORS.orange, backgroundColor: COLORS.orange },
      { label: "D30 %", data: ret.map(r => pct(r.d30)), borderColor: COLORS.purple, backgroundColor: COLORS.purple },
    ] },
    options: { spanGaps: false, scales: axes({ y: { beginAtZero: true, max: 100,
      grid: { color: COLORS.grid }, ticks: { color: COLORS.ink, callback: v => v + "%" } } }) },
  }, true);

  const funnel = (id, steps, color, label) => draw(id, {
    type: "bar",
    data: { labels: steps.map(s => s.name.replace(/^daze_defence_battle_complete_/, "defence ")
                                          .replace(/^battle_complete_/, "battle ")
                                          .replace(/_/g, " ")),
            datasets: [{ label, data: steps.map(s => s.players), backgroundColor: color, borderRadius: 4 }] },
    options: { indexAxis: "y", scales: axes({
      x: { beginAtZero: true, grid: { color: COLORS.grid }, ticks: { color: COLORS.ink, precision: 0 } },
      y: { grid: { display: false }, ticks: { color: COLORS.ink, autoSkip: false, font: { size: 11 } } } }),
      plugins: { legend: { display: false } } },
  });
  funnel("chart-progression", doc.progression.main, COLORS.teal, "players");
  funnel("chart-defence", doc.progression.defence, COLORS.orange, "players");

  draw("chart-sessions", {
    type: "bar",
    data: { labels: doc.sessions.map(d => shortDate(d.date)), datasets: [
      { label: "sessions", data: doc.sessions.map(d => d.sessions), backgroundColor: COLORS.blue, borderRadius: 4 },
      { label: "players", data: doc.sessions.map(d => d.players), backgroundColor: COLORS.yellow, borderRadius: 4 },
    ] },
    options: { scales: axes() },
  });

  draw("chart-playtime", {
    type: "line",
    data: { labels: doc.play_time.map(d => shortDate(d.date)), datasets: [
      { label: "seconds per player", data: doc.play_time.map(d => d.per_player === null ? null : Math.round(d.per_player)),
        borderColor: COLORS.pink, backgroundColor: COLORS.pink, spanGaps: true },
    ] },
    options: { scales: axes(), plugins: { legend: { display: false } } },
  }, true);

  const ads = doc.ads;
  const adLabels = ads.map(r => `${r.placement === "rw" ? "rewarded" : r.placement === "int" ? "interstitial" : r.placement || "?"} · ${r.source || "—"}` +
                                (r.fill_rate === null ? "" : ` (fill ${Math.round(r.fill_rate * 100)}%)`));
  draw("chart-ads", {
    type: "bar",
    data: { labels: adLabels, datasets: [
      ["requests", "requests"], ["loads", "loads"], ["shows", "shows"], ["completes", "completes"],
    ].map(([key, label], i) => ({ label, data: ads.map(r => r[key]), backgroundColor: PALETTE[i], borderRadius: 4 })) },
    options: { scales: axes() },
  });

  const promo = doc.cross_promo;
  draw("chart-crosspromo", {
    type: "bar",
    data: { labels: promo.map(r => r.game || "—"), datasets: [
      ["starts", "start"], ["completes", "complete"], ["install_clicked", "install clicked"],
      ["store_open", "store open"], ["game_open", "game open"],
    ].map(([key, label], i) => ({ label, data: promo.map(r => r[key]), backgroundColor: PALETTE[i], borderRadius: 4 })) },
    options: { scales: axes() },
  });

  renderLive(doc.live);
  document.getElementById("updated").textContent = "up to " + doc.today + " (UTC)";
}

// Remote-config editor: a table of key/value rows; Save replaces every value at once.
function configRow(key = "", value = "") {
  const tr = document.createElement("tr");
  tr.innerHTML = `<td><input class="key" placeholder="key"></td><td><input class="value" placeholder="value"></td>` +
                 `<td><button class="ghost remove" type="button" title="Remove">Remove</button></td>`;
  tr.querySelector(".key").value = key;
  tr.querySelector(".value").value = value;
  tr.querySelector(".remove").onclick = () => tr.remove();
  document.getElementById("config-rows").appendChild(tr);
}

async function loadConfig() {
  const values = await api("/api/v1/remote_config");
  document.getElementById("config-rows").innerHTML = "";
  for (const [k, v] of Object.entries(values)) configRow(k, v);
  if (!Object.keys(values).length) setStatus("no values yet: add one");
}

function setStatus(text, cls = "muted") {
  const s = document.getElementById("config-status");
  s.textContent = text;
  s.className = cls;
}

async function saveConfig() {
  const values = {};
  for (const tr of document.querySelectorAll("#config-rows tr")) {
    const k = tr.querySelector(".key").value.trim();
    if (!k) continue;
    if (k in values) { setStatus(`the key "${k}" is there twice`, "bad"); return; }
    values[k] = tr.querySelector(".value").value;
  }
  try {
    await api("/api/v1/remote_config", { method: "PUT", body: JSON.stringify(values),
                                          headers: { "Content-Type": "application/json" } });
    setStatus("saved: the game picks these up on its next launch", "good");
  } catch (e) {
    if (e.signin) return showSignIn();
    setStatus("not saved: " + e.message, "bad");
  }
}

function showSignIn() {
  document.getElementById("board").hidden = true;
  document.getElementById("controls").hidden = true;
  document.getElementById("signin").hidden = false;
}

async function refresh() {
  const days = document.getElementById("days").value;
  try {
    const doc = await api("/api/v1/dashboard?days=" + encodeURIComponent(days));
    document.getElementById("signin").hidden = true;
    document.getElementById("board").hidden = false;
    document.getElementById("controls").hidden = false;
    render(doc);
    document.body.dataset.ready = "1";
  } catch (e) {
    if (e.signin) return showSignIn();
    document.getElementById("updated").textContent = "could not load: " + e.message;
  }
}

async function start() {
  if (typeof Chart === "undefined") {
    document.body.insertAdjacentHTML("afterbegin", `<p class="bad">The chart library did not load.</p>`);
    return;
  }
  Chart.defaults.font.family = "system-ui, -apple-system, 'Segoe UI', Roboto, sans-serif";
  document.getElementById("days").onchange = refresh;
  document.getElementById("config-add").onclick = () => configRow();
  document.getElementById("config-save").onclick = saveConfig;
  await refresh();
  if (!document.getElementById("board").hidden) await loadConfig().catch(() => {});
  setInterval(refresh, 30000);
}

document.addEventListener("DOMContentLoaded", start);
