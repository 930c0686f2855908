-- textbuild_s2.pas: the parts gathered in the caller's table, joined once.
local function add_line(t, count, name, n)
  t[#t + 1] = name .. '=' .. tostring(n) .. ', '
  return count + 1
end
local t, lines = {}, 0
for i = 1, 200000 do lines = add_line(t, lines, 'k', i % 1000) end
local s = table.concat(t)
print(tostring(lines) .. ' ' .. tostring(#s) .. ' ' .. string.sub(s, #s - 9, #s))
