-- base64.pas: the groups of four characters gathered in a table, joined once.
local letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
local alpha = {}
for i = 0, 63 do alpha[i] = string.sub(letters, i + 1, i + 1) end
local c = {}
for i = 1, 300000 do c[i] = string.char(32 + (i * 7) % 95) end
local src = table.concat(c)
local out = {}
local n = #src
local i = 1
while i + 2 <= n do
  local b0, b1, b2 = string.byte(src, i, i + 2)
  out[#out + 1] = alpha[b0 >> 2] .. alpha[((b0 & 3) << 4) | (b1 >> 4)]
                  .. alpha[((b1 & 15) << 2) | (b2 >> 6)] .. alpha[b2 & 63]
  i = i + 3
end
local enc = table.concat(out)
print(#enc .. " " .. string.sub(enc, 1, 16) .. " " .. string.sub(enc, #enc - 15, #enc))
