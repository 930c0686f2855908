local parts = {}
for i = 1, 300 do
  parts[#parts + 1] = 'Word' .. tostring(i * 37 % 1000) .. ' '
end
local s = table.concat(parts)
local words, digits, upper, sum = 0, 0, 0, 0
for k = 1, 100 do
  for i = 1, #s do
    local c = s:sub(i, i)
    if c == ' ' then
      words = words + 1
    elseif c >= '0' and c <= '9' then
      digits = digits + 1
      sum = sum + string.byte(c) - 48
    elseif string.char(string.byte(c) + 32) == 'w' then
      upper = upper + 1
    else
      sum = sum + string.byte(c) % 7
    end
  end
end
print(words .. ' ' .. digits .. ' ' .. upper .. ' ' .. sum)
