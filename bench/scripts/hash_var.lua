local keys, tbl = {}, {}
local n = 6000
for i = 0, n - 1 do
  keys[i] = (i * 2654435 + 12345) & 1048575
end
local total = 0
for round = 1, 10 do
  for i = 0, 16383 do tbl[i] = -1 end
  local probes = 0
  for i = 0, n - 1 do
    local k = keys[i]
    local h = ((k << 5) ~ (k >> 3) ~ (k * round)) & 16383
    while tbl[h] >= 0 and tbl[h] ~= k do
      h = (h + 1) & 16383
      probes = probes + 1
    end
    tbl[h] = k
  end
  local found = 0
  for i = 0, n - 1 do
    local k = keys[(i * 7) % n] ~ (i & 1)
    local h = ((k << 5) ~ (k >> 3) ~ (k * round)) & 16383
    while tbl[h] >= 0 and tbl[h] ~= k do
      h = (h + 1) & 16383
    end
    if tbl[h] == k then found = found + 1 end
  end
  total = total + probes + found
end
print(total)
