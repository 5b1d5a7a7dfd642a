// Keeps the live results up to date: asks for results.json (beside the page,
// wherever it is served from) every second
// (the server answers "not modified" while the version is the same) and
// rebuilds the tables only when the results changed, so nothing flickers.
// Every text goes in as text, never as markup.
(function () {
  "use strict";
  var version = document.body.getAttribute("data-version");
  var columns = ["place", "startNumber", "name", "class", "club", "preRun", "run1", "run2", "total"];
  // A total with a missing timed run filled in is marked and explained, as on the page the server builds.
  var filledNote = "* Ges.-Zeit mit Ersatz für einen fehlenden Lauf: der Vorlauf, sonst 12.60,99.";
  var headings = ["Platz", "StNr.", "Name", "Klasse", "Verein", "Vorlauf", "Lauf1", "Lauf2", "Ges.-Zeit"];

  function element(name, text) {
    var e = document.createElement(name);
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function section(heading, entries) {
    var s = element("section");
    s.appendChild(element("h2", heading));
    var scroll = element("div");
    scroll.className = "scroll";
    var table = element("table");
    var head = element("tr");
    headings.forEach(function (h) { head.appendChild(element("th", h)); });
    table.appendChild(element("thead")).appendChild(head);
    var body = table.appendChild(element("tbody"));
    var filled = false;
    entries.forEach(function (entry) {
      var row = element("tr");
      columns.forEach(function (c) { row.appendChild(element("td", entry[c] || "")); });
      if (entry.filled) row.lastChild.className = "filled";
      filled = filled || entry.filled;
      body.appendChild(row);
    });
    scroll.appendChild(table);
    s.appendChild(scroll);
    if (filled) {
      var note = s.appendChild(element("p", filledNote));
      note.className = "note";
    }
    return s;
  }

  // The cars on the course count their running time from their start, on
  // the timing table's clock as its answers' Date header tells it.
  var offset = 0;
  var course = [];

  function runningTime(started) {
    var seconds = Math.max(0, Math.floor((Date.now() + offset - started) / 1000));
    var rest = seconds % 60;
    return Math.floor(seconds / 60) + ":" + (rest < 10 ? "0" : "") + rest;
  }

  function courseSection() {
    var s = element("section");
    s.id = "course";
    s.hidden = course.length === 0;
    s.appendChild(element("h2", "Auf der Strecke"));
    var table = element("table");
    var head = element("tr");
    ["StNr.", "Name", "Lauf", "Laufzeit"].forEach(function (h) { head.appendChild(element("th", h)); });
    table.appendChild(element("thead")).appendChild(head);
    var body = table.appendChild(element("tbody"));
    course.forEach(function (car) {
      var row = element("tr");
      [car.startNumber, car.name, car.run].forEach(function (t) { row.appendChild(element("td", t || "")); });
      var time = element("td", runningTime(car.started));
      time.className = "running";
      time.setAttribute("data-started", car.started);
      row.appendChild(time);
      body.appendChild(row);
    });
    s.appendChild(table);
    return s;
  }

  function tick() {
    var cells = document.querySelectorAll("#course td.running");
    for (var i = 0; i < cells.length; i++)
      cells[i].textContent = runningTime(Number(cells[i].getAttribute("data-started")));
  }

  function show(data) {
    document.title = data.title + " – Live-Ergebnisse";
    document.getElementById("title").textContent = data.title;
    document.getElementById("clock").textContent = data.clock;
    course = data.course || [];
    var sections = [courseSection(), section("Gesamtwertung", data.overall)];
    data.classes.forEach(function (c) { sections.push(section(c.heading, c.entries)); });
    var main = document.getElementById("results");
    main.replaceChildren.apply(main, sections);
  }

  function state(text, lost) {
    var footer = document.getElementById("state");
    footer.textContent = text;
    footer.className = lost ? "lost" : "";
  }

  function poll() {
    fetch("results.json", { cache: "no-store", headers: { "If-None-Match": '"' + version + '"' } })
      .then(function (response) {
        var date = Date.parse(response.headers.get("Date") || "");
        if (!isNaN(date)) offset = date + 500 - Date.now(); // the header has whole seconds
        if (response.status === 304) return null; // nothing new
        if (!response.ok) throw new Error(response.status);
        return response.json();
      })
      .then(function (data) {
        if (data && data.version !== version) {
          version = data.version;
          show(data);
        }
        state("Stand: " + new Date().toLocaleTimeString("de-DE") + " · die Seite aktualisiert sich selbst.", false);
      })
      .catch(function () { state("Keine Verbindung zur Zeitnahme – neuer Versuch läuft …", true); })
      .finally(function () { setTimeout(poll, 1000); });
  }
  setTimeout(poll, 1000);
  setInterval(tick, 1000);
})();
