-- Neovim (0.7 and later): the language server of scenario-compactor for the two texts of a
-- scenario, NAME_linea.txt and NAME_T-.txt.
--
--   require('scenario_compactor').setup({ cmd = { '/path/to/scenario-compactor', 'lsp' } })
--
-- The texts are Windows-1252: Neovim reads them as such with the encoding set on the
-- command line (:e ++enc=cp1252) or by `fileencodings`, which the setup extends.
-- Inlay hints (the name of each value of a row) are shown at the end of the cursor's line,
-- since Neovim 0.7 has no inline virtual text; :ScenarioHints toggles them.
local M = {}

local patterns = { '*_linea.txt', '*_*-.txt' }
local clients = {} -- one server for each folder
local ns = vim.api.nvim_create_namespace('scenario_compactor_hints')
local hints_on = true

local function client_for(folder, cmd)
  local id = clients[folder]
  if id and vim.lsp.get_client_by_id(id) and not vim.lsp.get_client_by_id(id).is_stopped() then
    return id
  end
  id = vim.lsp.start_client({
    name = 'scenario-compactor',
    cmd = cmd,
    root_dir = folder,
  })
  clients[folder] = id
  return id
end

-- The inlay hints of a line, shown after its end: "posizione: 113050  sx: 2 ...".
function M.show_hints(buf, line)
  vim.api.nvim_buf_clear_namespace(buf, ns, 0, -1)
  if not hints_on then
    return
  end
  local params = {
    textDocument = vim.lsp.util.make_text_document_params(buf),
    range = { start = { line = line, character = 0 }, ['end'] = { line = line, character = 10000 } },
  }
  -- Neovim 0.7 knows no inlay hints: the request goes to the client itself.
  local client = clients[vim.fn.fnamemodify(vim.api.nvim_buf_get_name(buf), ':p:h')]
  client = client and vim.lsp.get_client_by_id(client)
  if not client then
    return
  end
  client.request('textDocument/inlayHint', params, function(err, result)
    if err or not result or #result == 0 or not vim.api.nvim_buf_is_valid(buf) then
      return
    end
    local text = vim.api.nvim_buf_get_lines(buf, line, line + 1, false)[1] or ''
    local parts = {}
    for i, hint in ipairs(result) do
      local from = hint.position.character
      local to = result[i + 1] and result[i + 1].position.character or #text
      local value = vim.trim((text:sub(from + 1, to):gsub(',%s*$', '')))
      table.insert(parts, hint.label .. ' ' .. value)
    end
    vim.api.nvim_buf_set_extmark(buf, ns, line, 0, {
      virt_text = { { '  ' .. table.concat(parts, '  '), 'Comment' } },
      virt_text_pos = 'eol',
    })
  end, buf)
end

function M.setup(opts)
  opts = opts or {}
  local cmd = opts.cmd or { 'scenario-compactor', 'lsp' }
  if not vim.o.fileencodings:find('cp1252') then
    vim.o.fileencodings = 'ucs-bom,utf-8,cp1252'
  end
  local group = vim.api.nvim_create_augroup('scenario_compactor', { clear = true })
  vim.api.nvim_create_autocmd({ 'BufReadPost', 'BufNewFile' }, {
    group = group,
    pattern = patterns,
    callback = function(args)
      local folder = vim.fn.fnamemodify(vim.api.nvim_buf_get_name(args.buf), ':p:h')
      vim.lsp.buf_attach_client(args.buf, client_for(folder, cmd))
      vim.api.nvim_create_autocmd({ 'CursorHold', 'CursorMoved' }, {
        group = group,
        buffer = args.buf,
        callback = function()
          M.show_hints(args.buf, vim.api.nvim_win_get_cursor(0)[1] - 1)
        end,
      })
    end,
  })
  vim.api.nvim_create_user_command('ScenarioHints', function()
    hints_on = not hints_on
    M.show_hints(vim.api.nvim_get_current_buf(), vim.api.nvim_win_get_cursor(0)[1] - 1)
  end, {})
end

return M
