local tab = {}
local function crc(s)
  local c = 0xFFFFFFFF
  for i = 1, #s do
    c = tab[(c ~ string.byte(s, i)) & 0xFF] ~ (c >> 8)
  end
  return c ~ 0xFFFFFFFF
end
local function work(n, rounds)
  for i = 0, 255 do
    local c = i
    for k = 1, 8 do
      if c % 2 == 1 then c = (c >> 1) ~ 0xEDB88320 else c = c >> 1 end
    end
    tab[i] = c
  end
  local parts = {}
  for i = 1, n do parts[i] = string.char(48 + (i * 5 + i // 7) % 75) end
  local s = table.concat(parts)
  local total = 0
  for round = 1, rounds do
    total = (total + crc(s) % 1000003 + round) % 1000000007
  end
  return total
end
print(work(15000, 4))
