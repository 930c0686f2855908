local function work(n, rounds)
  local table_ = {}
  for i = 0, 255 do
    local c = i
    for k = 1, 8 do
      if c & 1 == 1 then c = (c >> 1) ~ 0xEDB88320 else c = c >> 1 end
    end
    table_[i] = c
  end
  local parts = {}
  for i = 1, n do parts[i] = string.char(32 + (i * 7 + i // 13) % 90) end
  local s = table.concat(parts)
  local total = 0
  for round = 1, rounds do
    local crc = 0xFFFFFFFF
    for i = 1, n do
      crc = (crc >> 8) ~ table_[(crc ~ string.byte(s, i)) & 255]
    end
    crc = crc ~ 0xFFFFFFFF
    total = (total + crc + round) % 1000000007
  end
  return total
end
print(work(20000, 4))
