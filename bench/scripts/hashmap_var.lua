local keys, vals = {}, {}
local function slot(k, mask)
  local h = 0
  for i = 1, #k do h = (h * 31 + string.byte(k, i)) & mask end
  while keys[h] ~= '' and keys[h] ~= k do h = (h + 1) & mask end
  return h
end
local function work(n, rounds)
  local mask, total, seed = 4095, 0, 2
  for round = 1, rounds do
    for i = 0, mask do keys[i] = ''; vals[i] = 0 end
    for i = 1, n do
      seed = (seed * 1103515245 + 12345) % 2147483648
      local k = tostring((seed // 64) % 2500)
      local h = slot(k, mask)
      keys[h] = k
      vals[h] = vals[h] + 1
    end
    for i = 0, 2499 do
      local h = slot(tostring(i), mask)
      if keys[h] ~= '' then total = (total + vals[h] * (i % 11 + 1)) % 1000000007 end
    end
  end
  return total
end
print(work(10000, 2))
