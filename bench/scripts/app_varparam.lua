-- app_varparam.pas: the pieces gathered in a table (the caller's) and
-- joined once.
local function add(t, x) t[#t + 1] = x .. ";" end
local t = {}
for i = 1, 200000 do add(t, "ab") end
local s = table.concat(t)
print(#s .. " " .. string.sub(s, #s - 9, #s))
