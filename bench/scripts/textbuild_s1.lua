-- textbuild_s1.pas: each of the eight texts gathered in a table of its
-- parts and joined once.
local parts = {}
for k = 0, 7 do parts[k] = {} end
local name = 'item'
for i = 1, 200000 do
  local t = parts[i % 8]
  t[#t + 1] = name .. tostring(i) .. ';'
end
local total = 0
local joined = {}
for k = 0, 7 do joined[k] = table.concat(parts[k]); total = total + #joined[k] end
local s = joined[3]
print(tostring(total) .. ' ' .. string.sub(s, #s - 6, #s))
