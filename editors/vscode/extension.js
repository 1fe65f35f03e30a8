// The client of the scenario-compactor language server: starts `scenario-compactor lsp` for
// the line and train texts of a scenario.
'use strict';
const vscode = require('vscode');
const fs = require('fs');
const path = require('path');
const { LanguageClient, TransportKind } = require('vscode-languageclient/node');

let client;

function program() {
  const configured = vscode.workspace.getConfiguration('scenarioCompactor').get('path');
  if (configured) return configured;
  // On Windows the console program of the zip speaks on standard input and output.
  return process.platform === 'win32' ? 'scenario-compactor-cli.exe' : 'scenario-compactor';
}

async function activate(context) {
  const server = { command: program(), args: ['lsp'], transport: TransportKind.stdio };
  // The reference of the formats packed with the extension: the diagnostics link to it.
  const reference = path.join(context.extensionPath, 'FORMAT.md');
  client = new LanguageClient('scenarioCompactor', 'scenario-compactor', server, {
    initializationOptions: fs.existsSync(reference)
      ? { formatReference: vscode.Uri.file(reference).toString() }
      : {},
    documentSelector: [
      { scheme: 'file', language: 'scenario-line' },
      { scheme: 'file', language: 'scenario-train' },
    ],
  });
  context.subscriptions.push(
    vscode.workspace.onDidChangeConfiguration(async (e) => {
      if (!e.affectsConfiguration('scenarioCompactor.path')) return;
      await deactivate();
      await activate(context);
    }),
  );
  await client.start();
}

async function deactivate() {
  if (client) {
    const c = client;
    client = undefined;
    await c.stop();
  }
}

module.exports = { activate, deactivate };
