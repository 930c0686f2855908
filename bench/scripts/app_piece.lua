-- app_piece.pas: the pieces gathered in a table and joined once.
local t, piece = {}, "abc"
for i = 1, 200000 do t[#t + 1] = piece .. "," end
local s = table.concat(t)
print(#s .. " " .. string.sub(s, #s - 9, #s))
