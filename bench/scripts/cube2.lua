local function bump(k)
  return k % 3 + 1
end
local function work(n, rounds)
  local c = {}
  for i = 0, n - 1 do
    for j = 0, n - 1 do
      local r = i * n + j
      c[r] = {}
      for k = 0, n - 1 do
        c[r][k] = (i + 2 * j + 3 * k) % 7
      end
    end
  end
  local total = 0
  for round = 1, rounds do
    for i = 0, n - 1 do
      for j = 0, n - 1 do
        local r = i * n + j
        for k = 0, n - 1 do
          c[r][k] = (c[r][k] * 3 + round) % 1000
        end
      end
    end
    for i = 0, n - 1 do
      for j = 0, n - 1 do
        local r = i * n + j
        for k = 0, n - 1 do
          c[r][k] = c[r][k] + bump(k)
        end
      end
    end
    for i = 0, n - 1 do
      total = (total + c[i * n + (i * 7 + round) % n][(i * 3) % n]) % 1000003
    end
  end
  return total
end
print(work(24, 3))
