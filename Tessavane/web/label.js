// A text label that follows a map position (drawn in the map's overlay pane).
function Label(options) {
  this.setValues(options);
  var span = this.span_ = document.createElement("span");
  span.style.cssText = "position: relative; left: -50%; top: -8px; " +
                       "white-space: nowrap; border: 1px solid gray; " +
                       "padding: 2px; background-color: rgba(255, 255, 255, 0.6);";
  var div = this.div_ = document.createElement("div");
  div.appendChild(span);
  div.style.cssText = "position: absolute; display: none";
}
Label.prototype = new google.maps.OverlayView();

Label.prototype.onAdd = function () {
  this.getPanes().overlayLayer.appendChild(this.div_);
  var self = this;
  this.listeners_ = [
    google.maps.event.addListener(this, "position_changed", function () { self.draw(); }),
    google.maps.event.addListener(this, "text_changed", function () { self.draw(); })
  ];
};

Label.prototype.onRemove = function () {
  if (this.div_.parentNode) this.div_.parentNode.removeChild(this.div_);
  (this.listeners_ || []).forEach(function (l) { google.maps.event.removeListener(l); });
};

Label.prototype.draw = function () {
  var projection = this.getProjection();
  var position = this.get("position");
  if (!projection || !position) return;
  var point = projection.fromLatLngToDivPixel(position);
  this.div_.style.left = point.x + "px";
  this.div_.style.top = point.y + "px";
  this.div_.style.display = "block";
  this.span_.textContent = String(this.get("text") || "");
};

Label.prototype.hide = function () { this.div_.style.visibility = "hidden"; };
Label.prototype.show = function () { this.div_.style.visibility = "visible"; };
