local tbl = {}
local function make_table()
  for i = 0, 255 do
    local c = i
    for k = 1, 8 do
      if c & 1 == 1 then c = (c >> 1) ~ 0xEDB88320 else c = c >> 1 end
    end
    tbl[i] = c
  end
end
local function crc(s)
  local c = 0xFFFFFFFF
  for i = 1, #s do
    c = ((c >> 8) & 0xFFFFFF) ~ tbl[(c ~ string.byte(s, i)) & 0xFF]
  end
  return c ~ 0xFFFFFFFF
end
local function work(n, rounds)
  make_table()
  local parts = {}
  for i = 1, n do parts[i] = string.char(32 + (i * 7 + i // 13) % 90) end
  local s = table.concat(parts)
  local total = 0
  for round = 1, rounds do total = (total + crc(s) + round) % 1000000007 end
  return total
end
print(work(20000, 80))
