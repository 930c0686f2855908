-- The text of textbuild.pas, its lines gathered in a table and joined once.
local t = {}
local name = "item"
for i = 1, 100000 do
  t[#t + 1] = name .. i .. ";" .. "\r\n"
end
local s = table.concat(t)
print(#s .. " " .. string.sub(s, #s - 6, #s - 2))
