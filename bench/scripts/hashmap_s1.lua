local byte = string.byte
local function hash(k)
  local h = 0
  for i = 1, #k do h = (h * 31 + byte(k, i)) & 1048575 end
  return h
end
local function work(n, rounds)
  local size = 8192
  local mask = size - 1
  local keys, vals = {}, {}
  local total, seed = 0, 1
  for round = 1, rounds do
    for i = 0, size - 1 do keys[i] = ''; vals[i] = 0 end
    local distinct = 0
    for i = 1, n do
      seed = (seed * 1103515245 + 12345) % 2147483648
      local k = 'key' .. tostring((seed // 64) % 5000)
      local h = hash(k) & mask
      while keys[h] ~= '' and keys[h] ~= k do h = (h + 1) & mask end
      if keys[h] == '' then
        keys[h] = k
        distinct = distinct + 1
      end
      vals[h] = vals[h] + 1
    end
    for i = 0, 4999 do
      local k = 'key' .. tostring(i)
      local h = hash(k) & mask
      while keys[h] ~= '' and keys[h] ~= k do h = (h + 1) & mask end
      if keys[h] == k then total = (total + vals[h] * (i % 13 + 1)) % 1000000007 end
    end
    total = (total + distinct) % 1000000007
  end
  return total
end
print(work(20000, 8))
