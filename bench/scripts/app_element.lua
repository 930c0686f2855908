-- app_element.pas: the pieces gathered in a table and joined once.
local t, piece = {}, "abc"
for i = 1, 200000 do t[#t + 1] = piece .. "," end
local a = {}
a[2] = table.concat(t)
print(#a[2] .. " " .. string.sub(a[2], #a[2] - 9, #a[2]))
