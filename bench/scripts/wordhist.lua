local function work(count, rounds)
  local words, counts = {}, {}
  local n, seed = 0, 7
  for round = 1, rounds do
    for i = 1, count do
      seed = (seed * 1103 + 12345) % 65536
      local w = 'w' .. (seed % 1500)
      local lo, hi, found = 0, n - 1, -1
      while lo <= hi do
        local mid = (lo + hi) // 2
        if words[mid] == w then
          found = mid
          break
        end
        if words[mid] < w then lo = mid + 1 else hi = mid - 1 end
      end
      if found >= 0 then
        counts[found] = counts[found] + 1
      else
        for k = n, lo + 1, -1 do
          words[k] = words[k - 1]
          counts[k] = counts[k - 1]
        end
        words[lo] = w
        counts[lo] = 1
        n = n + 1
      end
    end
  end
  local total = 0
  for i = 0, n - 1 do
    total = (total * 31 + counts[i] * (i + 1)) % 1000003
  end
  return n .. ' ' .. total .. ' ' .. words[0] .. ' ' .. words[n - 1]
end
print(work(6000, 2))
