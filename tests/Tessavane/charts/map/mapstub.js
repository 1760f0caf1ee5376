// Stands in for the mapping library in the map page test: the few classes the page and
// its label script use, keeping what they are given so the test can read it back. The
// request for the real library is answered by calling its callback.
(function () {
  function MVC() {}
  MVC.prototype.addListener = function (name, fn) {
    this.__l = this.__l || {};
    (this.__l[name] = this.__l[name] || []).push(fn);
    return { target: this, name: name, fn: fn };
  };
  MVC.prototype.fire = function (name, arg) {
    ((this.__l || {})[name] || []).slice().forEach(function (fn) { fn(arg); });
  };
  MVC.prototype.get = function (key) { return this["__" + key]; };
  MVC.prototype.set = function (key, value) {
    this["__" + key] = value;
    if (key === "map" && this.onAdd) {
      // Like the library, an overlay is added to its map after the current script.
      var self = this;
      setTimeout(function () {
        var map = self.get("map");
        if (map && !self.__added) { self.__added = true; self.onAdd(); self.draw(); }
        else if (!map && self.__added) { self.__added = false; self.onRemove(); }
      }, 0);
    }
    this.fire(key + "_changed");
  };
  MVC.prototype.setValues = function (values) { for (var k in values) this.set(k, values[k]); };
  MVC.prototype.setMap = function (map) { this.set("map", map); };
  MVC.prototype.bindTo = function (key, target, targetKey) {
    var self = this;
    target.addListener(targetKey + "_changed", function () { self.set(key, target.get(targetKey)); });
    this.set(key, target.get(targetKey));
  };

  function LatLng(lat, lng) { this.a = Number(lat); this.b = Number(lng); }
  LatLng.prototype.lat = function () { return this.a; };
  LatLng.prototype.lng = function () { return this.b; };
  function toLatLng(p) { return typeof p.lat === "function" ? p : new LatLng(p.lat, p.lng); }

  function Marker(options) {
    this.visible = true;
    this.icon = options.icon;
    this.title = options.title;
    this.set("position", toLatLng(options.position));
    this.set("map", options.map);
  }
  Marker.prototype = new MVC();
  Marker.prototype.getPosition = function () { return this.get("position"); };
  Marker.prototype.setPosition = function (p) { this.set("position", toLatLng(p)); };
  Marker.prototype.setVisible = function (v) { this.visible = v; };
  Marker.prototype.setIcon = function (icon) { this.icon = icon; };
  Marker.prototype.setTitle = function (title) { this.title = title; };

  function InfoWindow(options) { this.options = options; this.isOpen = false; this.content = null; }
  InfoWindow.prototype.setContent = function (content) { this.content = content; };
  InfoWindow.prototype.open = function () { this.isOpen = true; };
  InfoWindow.prototype.close = function () { this.isOpen = false; };

  var overlayLayer = null;
  function OverlayView() {}
  OverlayView.prototype = new MVC();
  OverlayView.prototype.getPanes = function () {
    if (!overlayLayer) { overlayLayer = document.createElement("div"); document.body.appendChild(overlayLayer); }
    return { overlayLayer: overlayLayer };
  };
  OverlayView.prototype.getProjection = function () {
    return { fromLatLngToDivPixel: function (p) { return { x: p.lng(), y: p.lat() }; } };
  };

  function Map(element, options) {
    this.element = element;
    this.options = options;
    this.controls = {};
    [1, 3].forEach(function (position) {
      var list = this.controls[position] = [];
      list.push = function (control) { document.body.appendChild(control); return Array.prototype.push.call(list, control); };
    }, this);
    var features = [];
    this.data = {
      forEach: function (fn) { features.slice().forEach(fn); },
      remove: function (f) { features.splice(features.indexOf(f), 1); },
      addGeoJson: function (g) { g.features.forEach(function (f) { features.push(f); }); },
      setStyle: function (fn) { this.style = fn; },
      features: features
    };
  }
  Map.prototype = new MVC();
  Map.prototype.setOptions = function (o) { this.options = o; };
  Map.prototype.panTo = function (p) { this.centre = p; };

  window.google = { maps: {
    Map: Map, Marker: Marker, InfoWindow: InfoWindow, OverlayView: OverlayView, LatLng: LatLng,
    ControlPosition: { TOP_LEFT: 1, TOP_RIGHT: 3 },
    event: {
      addListener: function (target, name, fn) { return target.addListener(name, fn); },
      removeListener: function () {},
      trigger: function (target, name, arg) { target.fire(name, arg); }
    }
  } };

  var append = Node.prototype.appendChild;
  Node.prototype.appendChild = function (node) {
    if (node instanceof HTMLScriptElement && node.src.indexOf("maps.googleapis.com") >= 0) {
      var callback = new URL(node.src).searchParams.get("callback");
      setTimeout(function () { window[callback](); }, 0);
      return node;
    }
    return append.call(this, node);
  };
})();
