// The office's page: reads the data every few seconds and redraws it. Every
// text from the stations (names, orders, failures) goes in as textContent,
// never as markup.
"use strict";

const refreshEveryMs = 4000;
const svgNs = "http://www.w3.org/2000/svg";

function element(tag, className, text) {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
}

function spanQuery() {
  const asked = new URLSearchParams(window.location.search);
  const query = new URLSearchParams();
  for (const name of ["from", "to"]) {
    if (asked.get(name)) query.set(name, asked.get(name));
  }
  const text = query.toString();
  return text ? "?" + text : "";
}

// The reasons of broken pieces as one line: "Скол кромки — 2, Трещина — 1".
function reasonsText(broken) {
  return broken.reasons.map((r) => r.reason + " — " + r.pieces).join(", ");
}

function card(station) {
  const box = element("article", "card");
  // The server says what holds first: silent, no job, no order, done, idle.
  if (station.state === "silent") box.classList.add("stale");
  else if (station.state === "idle") box.classList.add("idle");
  else if (station.state === "nojob") box.classList.add("no-job");
  else if (station.link !== "answering") box.classList.add("link-bad");
  box.appendChild(element("h3", "card-name", station.name));
  if (station.note) box.appendChild(element("p", "card-note " + station.state + "-note", station.note));
  if (station.job) box.appendChild(element("p", "card-job", "Задание: " + station.job));
  if (station.state !== "nojob") {
    box.appendChild(element("p", "card-order",
      station.order ? "Заказ " + station.order + (station.position ? ", позиция " + station.position +
        " (" + station.target + " мм)" : "") : "Заказ не выбран"));
  }
  const track = element("div", "bar-track");
  const fill = element("div", "bar-fill");
  fill.style.width = (station.positions > 0 ? Math.min(100, Math.round(100 * station.cut / station.positions)) : 0) + "%";
  track.appendChild(fill);
  box.appendChild(track);
  box.appendChild(element("p", "card-progress", station.progress || "—"));
  box.appendChild(element("p", "card-link", station.linkText));
  box.appendChild(element("p", "card-last-cut", "Последний рез: " + (station.lastCut || "—")));
  box.appendChild(element("p", "card-output",
    "За период: " + station.output.pieces + " шт., " + station.output.area + " м²"));
  if (station.broken.pieces > 0) {
    box.appendChild(element("p", "card-broken", "Бой: " + station.broken.pieces + " шт., " + station.broken.area +
      " м² (" + reasonsText(station.broken) + ")"));
  }
  if (station.failure) box.appendChild(element("p", "failure", station.failure));
  return box;
}

function row(cells, tag) {
  const line = document.createElement("tr");
  for (const cell of cells) line.appendChild(element(tag || "td", "", String(cell)));
  return line;
}

function drawChart(hours) {
  const chart = document.getElementById("chart");
  chart.replaceChildren();
  const most = Math.max(1, ...hours);
  const width = 20, height = 140, top = 10;
  hours.forEach((count, hour) => {
    const barHeight = Math.round(height * count / most);
    const bar = document.createElementNS(svgNs, "rect");
    bar.setAttribute("class", "bar");
    bar.setAttribute("data-count", String(count));
    bar.setAttribute("x", String(hour * width + 2));
    bar.setAttribute("y", String(top + height - barHeight));
    bar.setAttribute("width", String(width - 4));
    bar.setAttribute("height", String(barHeight));
    const hint = document.createElementNS(svgNs, "title");
    hint.textContent = hour + ":00 — " + count;
    bar.appendChild(hint);
    chart.appendChild(bar);
    if (count > 0) {
      const label = document.createElementNS(svgNs, "text");
      label.setAttribute("x", String(hour * width + width / 2));
      label.setAttribute("y", String(top + height - barHeight - 2));
      label.setAttribute("text-anchor", "middle");
      label.textContent = String(count);
      chart.appendChild(label);
    }
    if (hour % 2 === 0) {
      const axis = document.createElementNS(svgNs, "text");
      axis.setAttribute("x", String(hour * width + width / 2));
      axis.setAttribute("y", String(top + height + 14));
      axis.setAttribute("text-anchor", "middle");
      axis.textContent = String(hour);
      chart.appendChild(axis);
    }
  });
}

function show(data) {
  const problem = document.getElementById("problem");
  if (data.error) {
    problem.textContent = data.error;
    problem.hidden = false;
    return;
  }
  problem.hidden = true;
  document.getElementById("from").value = data.from;
  document.getElementById("to").value = data.to;
  const day = (iso) => iso.split("-").reverse().join(".");
  document.getElementById("output-title").textContent =
    "Выпуск " + (data.from === data.to ? "за " + day(data.from) : "с " + day(data.from) + " по " + day(data.to));

  document.getElementById("cards").replaceChildren(...data.cards.map(card));
  document.getElementById("no-stations").hidden = data.cards.length > 0;

  document.getElementById("line-pieces").textContent = String(data.line.pieces);
  document.getElementById("line-area").textContent = data.line.area;
  document.getElementById("line-unsized").textContent = data.line.withoutSize > 0 ?
    "(без размеров в заданиях: " + data.line.withoutSize + " шт.)" : "";
  document.querySelector("#station-output tbody").replaceChildren(
    ...data.stations.map((s) => row([s.name, s.pieces, s.area, s.idle, s.broken.pieces, s.broken.area])));
  document.getElementById("line-broken-pieces").textContent = String(data.lineBroken.pieces);
  document.getElementById("line-broken-area").textContent = data.lineBroken.area;
  document.getElementById("line-broken-reasons").textContent =
    data.lineBroken.pieces > 0 ? "(" + reasonsText(data.lineBroken) + ")" : "";

  drawChart(data.hours);

  document.querySelector("#orders tbody").replaceChildren(...data.orders.map(
    (o) => row([o.name, o.positions, o.cut, o.skipped, o.area, o.firstCut, o.lastCut])));
  const t = data.total;
  document.querySelector("#orders tfoot").replaceChildren(
    row([t.name, t.positions, t.cut, t.skipped, t.area, t.firstCut, t.lastCut]));
  document.getElementById("updated").textContent = "Обновлено " + new Date().toLocaleTimeString("ru-RU");
}

async function refresh() {
  try {
    const answer = await fetch("data" + spanQuery(), { cache: "no-store" });
    const data = await answer.json();
    if (!answer.ok && !data.error) data.error = "Ошибка " + answer.status;
    show(data);
  } catch (failure) {
    show({ error: "Нет связи с сервером страницы: данные обновятся, когда он станет доступен." });
  } finally {
    window.setTimeout(refresh, refreshEveryMs);
  }
}

document.getElementById("csv").href = "orders.csv" + spanQuery();
refresh();
