-- app_copy.pas: the pieces gathered in a table and joined once.
local t, src = {}, "abcdefgh"
for i = 1, 200000 do
  local from = 1 + i % 5
  t[#t + 1] = string.sub(src, from, from + 1) .. "\r\n"
end
local s = table.concat(t)
print(#s .. " " .. string.sub(s, #s - 3, #s - 2))
