local total, keys = 0, 0
for i = 1, 30000 do
  local line = 'item' .. tostring(i % 997) .. '=' .. tostring(i * 7 % 1000)
  local p = string.find(line, '=', 1, true)
  local key = string.sub(line, 1, p - 1)
  total = total + tonumber(string.sub(line, p + 1, p + #line - p))
  if key == 'item5' then keys = keys + 1 end
end
print(total .. ' ' .. keys)
