// A small stand-in for the compositing program's scripting objects. Runs each
// script named on the command line in a fresh context and prints, as one JSON
// array, for each script the array of calls it made on these objects.
'use strict';
const fs = require('fs');
const vm = require('vm');

let log = [];
let counters = { comp: 0, layer: 0, item: 0 };
const nextId = (kind, prefix) => prefix + counters[kind]++;

class Property {
  constructor(layer, name) { this.layer = layer; this.name = name; }
  setValue(value) { log.push({ op: 'setValue', layer: this.layer.id, prop: this.name, value: value }); }
}

class Layer {
  constructor(id) { this.id = id; }
  set locked(value) { log.push({ op: 'locked', layer: this.id, value: value }); }
  property(name) { return new Property(this, name); }
}

class Comp {
  constructor(id) {
    this.id = id;
    const comp = this;
    this.layers = {
      addSolid(color, name, width, height, pixelRatio) {
        const layer = new Layer(nextId('layer', 'L'));
        log.push({ op: 'addSolid', comp: comp.id, layer: layer.id, color: color, name: name,
                   width: width, height: height, pixelRatio: pixelRatio });
        return layer;
      },
      add(source) {
        const layer = new Layer(nextId('layer', 'L'));
        log.push({ op: 'add', comp: comp.id, source: source.id, layer: layer.id });
        return layer;
      },
    };
  }
  set bgColor(value) { log.push({ op: 'bgColor', comp: this.id, value: value }); }
  openInViewer() { log.push({ op: 'openInViewer', comp: this.id }); }
}

class File { constructor(name) { this.fileName = name; } }
class ImportOptions { constructor(file) { this.file = file; } }

const project = {
  items: {
    addComp(name, width, height, pixelRatio, duration, frameRate) {
      const comp = new Comp(nextId('comp', 'C'));
      log.push({ op: 'addComp', comp: comp.id, name: name, width: width, height: height,
                 pixelRatio: pixelRatio, duration: duration, frameRate: frameRate });
      return comp;
    },
  },
  importFile(options) {
    const item = { id: nextId('item', 'I') };
    log.push({ op: 'importFile', item: item.id, file: options.file.fileName });
    return item;
  },
};

const app = {
  project: project,
  newProject() { log.push({ op: 'newProject' }); return project; },
  beginUndoGroup(name) { log.push({ op: 'beginUndoGroup', name: name }); },
  endUndoGroup() { log.push({ op: 'endUndoGroup' }); },
};

const logs = [];
for (const path of process.argv.slice(2)) {
  log = [];
  counters = { comp: 0, layer: 0, item: 0 };
  const source = fs.readFileSync(path, 'utf8');
  try {
    vm.runInNewContext(source, { app: app, File: File, ImportOptions: ImportOptions }, { filename: path });
  } catch (e) {
    log.push({ op: 'error', message: String(e) });
  }
  logs.push(log);
}
process.stdout.write(JSON.stringify(logs));
