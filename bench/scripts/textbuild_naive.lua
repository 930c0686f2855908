-- The text of textbuild_naive.pas joined as it is written there: the whole
-- text joined anew at every line.
local s = ""
local name = "item"
for i = 1, 5000 do
  s = s .. name .. i .. ";" .. "\r\n"
end
print(#s .. " " .. string.sub(s, #s - 6, #s - 2))
