-- Neovim driving the language server: run by nvim_lsp_test.sh with SC_EXE (the program),
-- SC_DIR (a folder with the built-in texts, the train text holding a signal row twice) and
-- SC_ROW (the line, from 1, of the second of the two rows). Exits 0 when every check holds.
local exe, dir, row = os.getenv('SC_EXE'), os.getenv('SC_DIR'), tonumber(os.getenv('SC_ROW'))
local failed = false
local function check(ok, what)
  if not ok then
    io.stderr:write('nvim: FAILED: ' .. what .. '\n')
    failed = true
  end
end

vim.opt.rtp:prepend(os.getenv('SC_SOURCE') .. '/editors/nvim')
package.path = os.getenv('SC_SOURCE') .. '/editors/nvim/?.lua;' .. package.path
require('scenario_compactor').setup({ cmd = { exe, 'lsp' } })
vim.cmd('edit ' .. dir .. '/Torvel_Dolvera_565-.txt')
local buf = vim.api.nvim_get_current_buf()

-- The diagnostics: the occupied cell at the second row, its note at the first.
check(vim.wait(30000, function() return #vim.diagnostic.get(buf) > 0 end, 50), 'no diagnostics')
local found
for _, d in ipairs(vim.diagnostic.get(buf)) do
  local lsp = d.user_data and d.user_data.lsp or d
  if lsp.code == 'E16' then found = { d = d, lsp = lsp } end
end
check(found ~= nil, 'no E16 diagnostic')
if found then
  check(found.d.lnum == row - 1, 'E16 at line ' .. found.d.lnum .. ', not ' .. (row - 1))
  check(found.d.severity == vim.diagnostic.severity.ERROR, 'E16 not an error')
  check(found.d.message:find('occupied') ~= nil, 'message: ' .. found.d.message)
  local related = found.lsp.relatedInformation or {}
  check(#related == 1 and related[1].location.range.start.line == row - 2, 'no note at the first row')
end

local client = vim.lsp.get_active_clients()[1]
local doc = vim.lsp.util.make_text_document_params(buf)
-- Hover on the position of the signal row.
local hover = client.request_sync('textDocument/hover',
  { textDocument = doc, position = { line = row - 2, character = 14 } }, 20000, buf)
local value = hover and hover.result and hover.result.contents.value or ''
check(value:find('posizione') and value:find('cell 2262'), 'hover: ' .. value)

-- Inlay hints, a raw request in 0.7.
local hints = client.request_sync('textDocument/inlayHint', {
  textDocument = doc,
  range = { start = { line = row - 2, character = 0 }, ['end'] = { line = row - 2, character = 80 } },
}, 20000, buf)
local labels = {}
for _, h in ipairs(hints and hints.result or {}) do table.insert(labels, h.label) end
check(table.concat(labels, ' ') == 'posizione: sx: s1: s2: s3: rapp: dx: d1: d2: d3: tempo:',
  'hints: ' .. table.concat(labels, ' '))

-- Formatting, applied to the buffer and written out for the compiled bytes to be compared.
local before = table.concat(vim.api.nvim_buf_get_lines(buf, 0, -1, false), '\n')
vim.lsp.buf.formatting_sync(nil, 20000)
local after = table.concat(vim.api.nvim_buf_get_lines(buf, 0, -1, false), '\n')
check(before ~= after, 'formatting changed nothing')
vim.cmd('write! ' .. dir .. '/formatted/Torvel_Dolvera_565-.txt')

vim.lsp.stop_client(client.id)
vim.wait(2000, function() return client.is_stopped() end, 50)
if failed then
  vim.cmd('cquit 1')
else
  vim.cmd('qall!')
end
