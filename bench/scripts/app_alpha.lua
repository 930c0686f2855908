-- app_alpha.pas: the pieces gathered in a table and joined once.
local alpha = {}
for i = 0, 63 do alpha[i] = string.char(48 + i) end
local t = {}
for i = 1, 200000 do t[#t + 1] = alpha[i & 63] .. alpha[(i >> 6) & 63] end
local s = table.concat(t)
print(#s .. " " .. string.sub(s, #s - 9, #s))
